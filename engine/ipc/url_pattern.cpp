/*
 * Turns a URL pattern text into eight anchored regular expressions, one per URL component, and
 * tests URLs against them. The text is tokenized leniently as a whole, so that a state machine can
 * cut it into component texts, then strictly per component, where literals are encoded and groups
 * and wildcards become regex groups. The protocol is compiled before the path, because whether it
 * accepts a special scheme decides the path's encoding and where a group in it stops. A URL passes
 * when each of its canonical parts is accepted by the regex in the same slot.
 */
#include "engine/ipc/url_pattern.h"

#include <glib.h>

#include <cctype>
#include <set>
#include <utility>
#include <vector>

#include "engine/url/percent_encoding.h"
#include "engine/url/special_scheme.h"
#include "engine/url/url.h"

namespace corvel {
namespace {

// ---------------------------------------------------------------------------------------------
// Tokens shared by the whole-pattern splitter and the component compiler.

enum class TokenType { Name, Char, EscapedChar, Modifier, Asterisk, InvalidChar, End };

// The value drops the syntax: "id" for ":id", "." for an escaped dot. The index still points at
// the leading ":" or backslash, so cutting the text between two indexes keeps the syntax for a
// second tokenizing.
struct Token {
  TokenType type;
  size_t index;  // byte offset in the tokenized text
  std::string value;
};

// Strict tokenizing refuses what lenient tokenizing keeps as an invalid character: the splitter
// is lenient (a ":" before a port or after a protocol is no group), the compiler strict.
enum class Policy { Strict, Lenient };

Error bad_pattern(std::string_view source, std::string_view reason) {
  return Error::anyhow("invalid URL pattern `" + std::string(source) + "`: " + std::string(reason));
}

bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool is_name_char(char c) { return is_name_start(c) || std::isdigit(static_cast<unsigned char>(c)); }

// Works byte by byte, so a multi-byte UTF-8 character becomes several Char tokens that are joined
// again later. The closing End token is present even for an empty text; lookahead and the slicing
// of the last component rely on it.
EngineResult<std::vector<Token>> tokenize(std::string_view in, Policy policy, std::string_view source) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < in.size()) {
    const char c = in[i];
    // Refused under both policies. An escaped bracket never gets here, because the backslash
    // branch consumes two bytes at once.
    if (c == '{' || c == '}' || c == '(' || c == ')') {
      return fail(bad_pattern(source, std::string("`") + c + "` groups are not supported; escape it as `\\" + c + "`"));
    }
    if (c == '*') {
      tokens.push_back({TokenType::Asterisk, i, "*"});
      ++i;
    } else if (c == '?' || c == '+') {
      tokens.push_back({TokenType::Modifier, i, std::string(1, c)});
      ++i;
    } else if (c == '\\') {
      if (i + 1 == in.size()) {
        if (policy == Policy::Strict) return fail(bad_pattern(source, "it ends with an unfinished escape `\\`"));
        tokens.push_back({TokenType::InvalidChar, i, "\\"});
        ++i;
      } else {
        tokens.push_back({TokenType::EscapedChar, i, std::string(1, in[i + 1])});
        i += 2;
      }
    } else if (c == ':' && i + 1 < in.size() && is_name_start(in[i + 1])) {
      // For ":id/x" the name is "id" and scanning resumes at the "/". In "host:8080" a digit
      // cannot start a name, so that ":" falls to the next branch, but "user:pass" does hold a
      // group named "pass".
      size_t end = i + 1;
      while (end < in.size() && is_name_char(in[end])) ++end;
      tokens.push_back({TokenType::Name, i, std::string(in.substr(i + 1, end - i - 1))});
      i = end;
    } else if (c == ':') {
      if (policy == Policy::Strict) return fail(bad_pattern(source, "`:` must start a group name; escape it as `\\:`"));
      tokens.push_back({TokenType::InvalidChar, i, ":"});
      ++i;
    } else {
      tokens.push_back({TokenType::Char, i, std::string(1, c)});
      ++i;
    }
  }
  tokens.push_back({TokenType::End, in.size(), ""});
  return tokens;
}

// ---------------------------------------------------------------------------------------------
// Canonical forms of literal text: the URL reader's own encode sets, so that literals compare
// with the components of parsed URLs.

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

using Encoder = EngineResult<std::string> (*)(std::string_view literal, std::string_view source);

// Sees one literal run, not the whole protocol: of "http*" only "http" is checked here.
EngineResult<std::string> encode_protocol(std::string_view literal, std::string_view source) {
  for (char c : literal) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return fail(bad_pattern(source, "the protocol holds `" + std::string(1, c) + "`"));
    }
  }
  return ascii_lower(literal);
}

EngineResult<std::string> encode_userinfo(std::string_view literal, std::string_view) {
  return percent_encode(literal, EncodeSet::Userinfo);
}

EngineResult<std::string> encode_hostname(std::string_view literal, std::string_view source) {
  static constexpr std::string_view forbidden = " #%/:<>?@[\\]^|";
  for (char ch : literal) {
    const auto c = static_cast<unsigned char>(ch);
    if (c > 0x7E) return fail(bad_pattern(source, "the hostname is not ASCII; write it in its punycode form"));
    if (c < 0x21 || forbidden.find(ch) != std::string_view::npos) {
      return fail(bad_pattern(source, "the hostname holds `" + std::string(1, ch) + "`"));
    }
  }
  return ascii_lower(literal);
}

// Colons arrive here only when the pattern escapes them, as in "[\:\:1]": strict tokenizing
// refuses a bare ":" or reads it as the start of a group.
EngineResult<std::string> encode_ipv6_hostname(std::string_view literal, std::string_view source) {
  for (char c : literal) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '[' && c != ']') {
      return fail(bad_pattern(source, "the IPv6 hostname holds `" + std::string(1, c) + "`"));
    }
  }
  return ascii_lower(literal);
}

EngineResult<std::string> encode_port(std::string_view literal, std::string_view source) {
  for (char c : literal) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return fail(bad_pattern(source, "the port is not a number"));
  }
  // The length test comes first so that std::stoul gets at most five digits and cannot overflow;
  // the empty test is there because it throws on empty text. "99999" passes the length test and
  // fails the range, "655360" already fails on length.
  if (literal.size() > 5 || (!literal.empty() && std::stoul(std::string(literal)) > 65535)) {
    return fail(bad_pattern(source, "the port is above 65535"));
  }
  return std::string(literal);
}

EngineResult<std::string> encode_path(std::string_view literal, std::string_view) {
  return percent_encode(literal, EncodeSet::Path);
}
EngineResult<std::string> encode_opaque_path(std::string_view literal, std::string_view) {
  return percent_encode(literal, EncodeSet::C0Control);
}
EngineResult<std::string> encode_search(std::string_view literal, std::string_view) {
  return percent_encode(literal, EncodeSet::Query);
}
EngineResult<std::string> encode_hash(std::string_view literal, std::string_view) {
  return percent_encode(literal, EncodeSet::Fragment);
}

// ---------------------------------------------------------------------------------------------
// One component: pattern text -> parts -> anchored regular expression.

struct ComponentOptions {
  std::string_view delimiter;  // what a ":name" group never crosses; empty: it takes anything
  Encoder encode;
};

enum class PartKind { Fixed, Segment, Full };

struct PatternPart {
  PartKind kind;
  std::string value;  // canonical literal text, or the group name
};

// Literal characters, escaped or not, pile up in pending until a group, a wildcard or the end, so
// the encoder sees a whole run at once. "/login/:id" gives Fixed "/login/" and then Segment "id";
// an empty text gives no parts.
EngineResult<std::vector<PatternPart>> parse_component(std::string_view text, const ComponentOptions& options,
                                                       std::string_view source) {
  auto tokens = tokenize(text, Policy::Strict, source);
  if (!tokens) return fail(std::move(tokens).error());
  std::vector<PatternPart> parts;
  std::set<std::string> names;
  std::string pending;
  for (size_t i = 0; i < tokens->size(); ++i) {
    const Token& token = (*tokens)[i];
    if (token.type == TokenType::Char || token.type == TokenType::EscapedChar) {
      pending += token.value;
      continue;
    }
    if (token.type == TokenType::Modifier) {
      return fail(bad_pattern(source, "`" + token.value + "` must be escaped as `\\" + token.value + "`"));
    }
    if (!pending.empty()) {
      auto literal = options.encode(pending, source);
      if (!literal) return fail(std::move(literal).error());
      parts.push_back({PartKind::Fixed, std::move(*literal)});
      pending.clear();
    }
    // Has to follow the flush above, which stores the last literal, and precede the lookahead
    // below, since End has no token after it.
    if (token.type == TokenType::End) break;
    // The set lives for one component, so the same group name may appear once in the hostname and
    // again in the path.
    if (token.type == TokenType::Name && !names.insert(token.value).second) {
      return fail(bad_pattern(source, "the group name `" + token.value + "` is used twice"));
    }
    // Catches ":id?" and "**" while the group is at hand; a "?" or "+" after a literal is refused
    // by the modifier check above instead.
    const TokenType next = (*tokens)[i + 1].type;
    if (next == TokenType::Modifier || next == TokenType::Asterisk) {
      return fail(bad_pattern(source, "modifiers after a group or wildcard are not supported"));
    }
    parts.push_back({token.type == TokenType::Name ? PartKind::Segment : PartKind::Full, token.value});
  }
  return parts;
}

// In PCRE syntax a backslash before punctuation means that character whether or not the escape is
// needed, also inside a character class, which is why the delimiter in "[^...]" can go through
// here too.
std::string escape_regex(std::string_view text) {
  static constexpr std::string_view special = ".+*?^$=!:{}()[]|/\\-";
  std::string out;
  for (char c : text) {
    if (special.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// Path parts "/login/" and Segment with delimiter "/" give "^\/login\/([^\/]+?)$", where the group
// needs at least one character. Hostname "*.example.com" gives "^(.*)\.example\.com$", which takes
// "a.b.example.com" but not "example.com". No parts give "^$", which accepts only the empty text.
std::string component_regex(const std::vector<PatternPart>& parts, std::string_view delimiter) {
  std::string regex = "^";
  for (const PatternPart& part : parts) {
    switch (part.kind) {
      case PartKind::Fixed:
        regex += escape_regex(part.value);
        break;
      case PartKind::Segment:
        regex += delimiter.empty() ? "(.+?)" : "([^" + escape_regex(delimiter) + "]+?)";
        break;
      case PartKind::Full:
        regex += "(.*)";
        break;
    }
  }
  return regex + "$";
}

// DOTALL lets "." take newlines and DOLLAR_ENDONLY stops "$" from matching before a final newline,
// so the anchors really span the whole text.
EngineResult<std::shared_ptr<GRegex>> compile_component(std::string_view text, const ComponentOptions& options,
                                                        std::string_view source) {
  auto parts = parse_component(text, options, source);
  if (!parts) return fail(std::move(parts).error());
  const std::string regex = component_regex(*parts, options.delimiter);
  GError* error = nullptr;
  // Raw bytes: tested texts are percent-encoded ASCII, and nothing may fail on invalid UTF-8.
  // Not JIT-compiled: access decisions are cached per page address, so patterns are rarely
  // matched, and the JIT's code pages would cost more memory than the matches ever save.
  GRegex* compiled =
      g_regex_new(regex.c_str(), static_cast<GRegexCompileFlags>(G_REGEX_RAW | G_REGEX_DOTALL | G_REGEX_DOLLAR_ENDONLY),
                  static_cast<GRegexMatchFlags>(0), &error);
  // The message belongs to the GError, so it is copied before g_clear_error frees it.
  if (compiled == nullptr) {
    std::string reason = error != nullptr ? error->message : "the expression does not compile";
    g_clear_error(&error);
    return fail(bad_pattern(source, reason));
  }
  return std::shared_ptr<GRegex>(compiled, g_regex_unref);
}

// The anchors in the expression make any match a match of the whole text. A matching error is not
// reported separately: it counts as not accepted.
bool regex_accepts(GRegex* regex, const std::string& text) {
  return g_regex_match_full(regex, text.data(), static_cast<gssize>(text.size()), 0, static_cast<GRegexMatchFlags>(0),
                            nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Schemes whose URLs have a host and a hierarchical path.

bool matches_special_scheme(GRegex* protocol) {
  // One accepted scheme is enough, so a wildcard protocol such as "*" counts as special and its
  // path is treated as hierarchical.
  for (std::string_view scheme : kSpecialSchemes) {
    if (regex_accepts(protocol, std::string(scheme))) return true;
  }
  return false;
}

// Shared by the splitter and the final compilation, so both judge the protocol text by the same
// rules.
const ComponentOptions kProtocolOptions{"", encode_protocol};

// ---------------------------------------------------------------------------------------------
// Splitting a whole pattern text into component texts. A component the text does not reach
// stays absent (later a wildcard), except where the text's shape implies it: a host makes the
// port the empty text, and a search or hash after the host makes the path "/" (or empty for
// other schemes) and a hash makes the search empty.

using ComponentTexts = std::array<std::optional<std::string>, kUrlPartCount>;

// Init lasts until a protocol is found, and Authority only looks ahead for an "@"; neither owns
// any text, and nor does Done. The others each collect the component they are named after.
enum class State { Init, Protocol, Authority, Username, Password, Hostname, Port, Pathname, Search, Hash, Done };

std::optional<UrlPart> part_of(State state) {
  switch (state) {
    case State::Protocol:
      return UrlPart::Protocol;
    case State::Username:
      return UrlPart::Username;
    case State::Password:
      return UrlPart::Password;
    case State::Hostname:
      return UrlPart::Hostname;
    case State::Port:
      return UrlPart::Port;
    case State::Pathname:
      return UrlPart::Pathname;
    case State::Search:
      return UrlPart::Search;
    case State::Hash:
      return UrlPart::Hash;
    default:
      return std::nullopt;
  }
}

// Walks the tokens once per instance, with rewinds where the meaning of a stretch depends on what
// follows it. The tokens must come from the same input, since their offsets cut it, and the input
// must outlive the splitter, which keeps only a view.
class PatternSplitter {
 public:
  PatternSplitter(std::string_view input, std::vector<Token> tokens) : input_(input), tokens_(std::move(tokens)) {}

  EngineResult<ComponentTexts> run();

 private:
  // An index past the end yields the End token, whose empty value matches no character, so
  // lookahead such as index_ + 2 needs no bounds check.
  const Token& token(size_t index) const { return index < tokens_.size() ? tokens_[index] : tokens_.back(); }
  // A character that is not pattern syntax (plain, escaped, or a ":" that starts no group).
  bool is_plain(size_t index, char value) const {
    const Token& t = token(index);
    return t.value.size() == 1 && t.value[0] == value &&
           (t.type == TokenType::Char || t.type == TokenType::EscapedChar || t.type == TokenType::InvalidChar);
  }
  // A "?" right after a group or wildcard is its modifier, not the start of the search.
  bool is_search_prefix() const {
    // True for an escaped "?", which therefore starts the search even after a group. In "/:id?x"
    // the bare "?" stays in the path text, where strict tokenizing and parsing then refuse it as a
    // modifier.
    if (is_plain(index_, '?')) return true;
    if (token(index_).value != "?") return false;
    // Keeps index_ - 1 from wrapping around below.
    if (index_ == 0) return true;
    const TokenType previous = token(index_ - 1).type;
    return previous != TokenType::Name && previous != TokenType::Asterisk;
  }
  std::string component_text() const {
    // Cuts the original text instead of joining token values, so an escaped "*" keeps its
    // backslash and stays a literal when the component is tokenized again.
    const size_t begin = token(component_start_).index;
    return std::string(input_.substr(begin, token(index_).index - begin));
  }
  bool has(UrlPart part) const { return result_[static_cast<size_t>(part)].has_value(); }
  void set(UrlPart part, std::string text) { result_[static_cast<size_t>(part)] = std::move(text); }
  void rewind() {
    // The zero increment makes run look at this token again under the new state instead of
    // stepping over it.
    index_ = component_start_;
    increment_ = 0;
  }
  void rewind_and_set(State state) {
    rewind();
    state_ = state;
  }
  void change_state(State next, size_t skip);
  void fill_implied_parts(State next);
  EngineResult<void> step();
  EngineResult<void> protocol_step();
  void authority_step();
  void hostname_step();
  void tail_step();

  std::string_view input_;
  std::vector<Token> tokens_;
  ComponentTexts result_;
  State state_ = State::Init;
  size_t index_ = 0;
  size_t increment_ = 1;
  // A token index like index_, not a byte offset.
  size_t component_start_ = 0;
  // Open "[" in the hostname; while above zero, a ":" belongs to the address and does not start
  // the port.
  int ipv6_depth_ = 0;
  bool special_ = false;
};

void PatternSplitter::fill_implied_parts(State next) {
  using S = State;
  const bool before_host =
      state_ == S::Protocol || state_ == S::Authority || state_ == S::Username || state_ == S::Password;
  const bool before_path = before_host || state_ == S::Hostname || state_ == S::Port;
  const bool before_search = before_path || state_ == S::Pathname;
  if (before_host && (next == S::Port || next == S::Pathname || next == S::Search || next == S::Hash) &&
      !has(UrlPart::Hostname)) {
    set(UrlPart::Hostname, "");
  }
  // Depends on special_, which protocol_step sets before it leaves the Protocol state.
  if (before_path && (next == S::Search || next == S::Hash) && !has(UrlPart::Pathname)) {
    set(UrlPart::Pathname, special_ ? "/" : "");
  }
  if (before_search && next == S::Hash && !has(UrlPart::Search)) set(UrlPart::Search, "");
}

void PatternSplitter::change_state(State next, size_t skip) {
  // The text must be taken before index_ and component_start_ move. The skipped tokens are
  // separators that belong to no component: three for "://", one for "?" or "#", none for the "/"
  // that begins a path.
  if (auto part = part_of(state_)) set(*part, component_text());
  // Reaching the end implies nothing here: components the text never got to stay absent and turn
  // into wildcards.
  if (state_ != State::Init && next != State::Done) fill_implied_parts(next);
  state_ = next;
  index_ += skip;
  component_start_ = index_;
  increment_ = 0;
}

EngineResult<void> PatternSplitter::protocol_step() {
  if (!is_plain(index_, ':')) return {};
  // The protocol is compiled already at this point, because the split itself depends on whether it
  // can be a special scheme.
  auto protocol = compile_component(component_text(), kProtocolOptions, input_);
  if (!protocol) return fail(std::move(protocol).error());
  special_ = matches_special_scheme(protocol->get());
  // Without "//", a special scheme still has an authority, while for others the rest is an opaque
  // path. A ":" before a letter is read as a group, so such a pattern needs the escape, as in
  // "mailto\:x".
  if (is_plain(index_ + 1, '/') && is_plain(index_ + 2, '/')) {
    change_state(State::Authority, 3);
  } else {
    change_state(special_ ? State::Authority : State::Pathname, 1);
  }
  return {};
}

void PatternSplitter::authority_step() {
  if (is_plain(index_, '@')) {
    rewind_and_set(State::Username);
  } else if (is_plain(index_, '/') || is_search_prefix() || is_plain(index_, '#')) {
    rewind_and_set(State::Hostname);
  }
}

void PatternSplitter::hostname_step() {
  // In "[\:\:1]:8080" the depth is 1 at the inner colons, which are passed over, and 0 again after
  // the "]", so the last ":" starts the port.
  if (is_plain(index_, '[')) {
    ++ipv6_depth_;
  } else if (is_plain(index_, ']')) {
    if (ipv6_depth_ > 0) --ipv6_depth_;
  } else if (is_plain(index_, ':') && ipv6_depth_ == 0) {
    change_state(State::Port, 1);
  } else if (is_plain(index_, '/')) {
    change_state(State::Pathname, 0);
  } else if (is_search_prefix()) {
    change_state(State::Search, 1);
  } else if (is_plain(index_, '#')) {
    change_state(State::Hash, 1);
  }
}

// Port, path and search: each ends where a later component starts.
void PatternSplitter::tail_step() {
  if (state_ == State::Port && is_plain(index_, '/')) {
    change_state(State::Pathname, 0);
  } else if ((state_ == State::Port || state_ == State::Pathname) && is_search_prefix()) {
    // The Search state is left out, so a second "?" stays in the search text; there it has to be
    // escaped to compile.
    change_state(State::Search, 1);
  } else if (is_plain(index_, '#')) {
    change_state(State::Hash, 1);
  }
}

EngineResult<void> PatternSplitter::step() {
  switch (state_) {
    case State::Init:
      // Goes back to the first token, so that the Protocol state walks up to the same ":" and can
      // cut the text before it.
      if (is_plain(index_, ':')) rewind_and_set(State::Protocol);
      return {};
    case State::Protocol:
      return protocol_step();
    case State::Authority:
      authority_step();
      return {};
    case State::Username:
      // The ":" must be followed by something that cannot start a name, or be escaped; otherwise
      // "user:pass@" is a username holding a group.
      if (is_plain(index_, ':')) {
        change_state(State::Password, 1);
      } else if (is_plain(index_, '@')) {
        change_state(State::Hostname, 1);
      }
      return {};
    case State::Password:
      if (is_plain(index_, '@')) change_state(State::Hostname, 1);
      return {};
    case State::Hostname:
      hostname_step();
      return {};
    case State::Port:
    case State::Pathname:
    case State::Search:
      tail_step();
      return {};
    case State::Hash:
    case State::Done:
      return {};
  }
  return {};
}

EngineResult<ComponentTexts> PatternSplitter::run() {
  // A pass either advances or changes state with a zero increment. States only move forward, so
  // the rewinds cannot loop.
  while (index_ < tokens_.size()) {
    increment_ = 1;
    if (tokens_[index_].type == TokenType::End) {
      if (state_ == State::Init) {
        // No protocol: the whole text is a path, search or hash; refused by the caller.
        rewind();
        if (is_plain(index_, '#')) {
          change_state(State::Hash, 1);
        } else if (is_search_prefix()) {
          change_state(State::Search, 1);
        } else {
          change_state(State::Pathname, 0);
        }
        index_ += increment_;
        continue;
      }
      if (state_ == State::Authority) {
        rewind_and_set(State::Hostname);
        index_ += increment_;
        continue;
      }
      // Stores the text of the component still open.
      change_state(State::Done, 0);
      break;
    }
    if (auto stepped = step(); !stepped) return fail(std::move(stepped).error());
    index_ += increment_;
  }
  if (has(UrlPart::Hostname) && !has(UrlPart::Port)) set(UrlPart::Port, "");
  return result_;
}

bool is_ipv6_hostname_pattern(std::string_view text) {
  // Looks at raw pattern text, where the opening bracket may still carry its escape.
  return text.starts_with("[") || text.starts_with("{[") || text.starts_with("\\[");
}

ComponentOptions options_for(UrlPart part, std::string_view text, bool special) {
  switch (part) {
    case UrlPart::Protocol:
      return kProtocolOptions;
    case UrlPart::Username:
    case UrlPart::Password:
      return {"", encode_userinfo};
    case UrlPart::Hostname:
      // With "." as delimiter, the group in ":sub.example.com" covers exactly one label.
      return {".", is_ipv6_hostname_pattern(text) ? encode_ipv6_hostname : encode_hostname};
    case UrlPart::Port:
      return {"", encode_port};
    case UrlPart::Pathname:
      // Only a hierarchical path has segments; in an opaque one a ":name" group may run across
      // "/".
      return special ? ComponentOptions{"/", encode_path} : ComponentOptions{"", encode_opaque_path};
    case UrlPart::Search:
      return {"", encode_search};
    case UrlPart::Hash:
      return {"", encode_hash};
  }
  return {"", encode_hash};
}

}  // namespace

std::optional<UrlComponents> UrlComponents::parse(std::string_view text) {
  auto url = parse_url(text);
  if (!url) return std::nullopt;
  UrlComponents out;
  auto& parts = out.parts;
  parts[size_t(UrlPart::Protocol)] = url->scheme;
  parts[size_t(UrlPart::Username)] = url->username;
  parts[size_t(UrlPart::Password)] = url->password;
  parts[size_t(UrlPart::Hostname)] = url->hostname();
  parts[size_t(UrlPart::Port)] = url->port_text();
  parts[size_t(UrlPart::Pathname)] = url->pathname();
  // An absent query and an empty one both become the empty text, so patterns cannot tell them
  // apart; the same goes for the fragment.
  parts[size_t(UrlPart::Search)] = url->query.value_or("");
  parts[size_t(UrlPart::Hash)] = url->fragment.value_or("");
  return out;
}

EngineResult<UrlPattern> UrlPattern::parse(std::string_view text) {
  auto tokens = tokenize(text, Policy::Lenient, text);
  if (!tokens) return fail(std::move(tokens).error());
  auto texts = PatternSplitter(text, std::move(*tokens)).run();
  if (!texts) return fail(std::move(texts).error());
  ComponentTexts& given = *texts;
  auto& protocol = given[size_t(UrlPart::Protocol)];
  if (!protocol) return fail(bad_pattern(text, "it has no protocol"));
  auto& port = given[size_t(UrlPart::Port)];
  if (const auto implied = default_port(*protocol); implied && port == std::to_string(*implied)) port = "";

  UrlPattern pattern;
  pattern.source_ = std::string(text);
  bool special = false;
  // Relies on Protocol being the first UrlPart: special is settled in the first round and read
  // when the path's turn comes.
  for (size_t i = 0; i < kUrlPartCount; ++i) {
    const auto part = static_cast<UrlPart>(i);
    Component& component = pattern.components_[i];
    component.pattern = given[i].value_or("*");
    auto regex = compile_component(component.pattern, options_for(part, component.pattern, special), text);
    if (!regex) return fail(std::move(regex).error());
    component.regex = std::move(*regex);
    if (part == UrlPart::Protocol) special = matches_special_scheme(component.regex.get());
  }
  return pattern;
}

bool UrlPattern::test(std::string_view url) const {
  const auto components = UrlComponents::parse(url);
  return components && test(*components);
}

// Expects a pattern built by parse, which fills all eight regexes. Taking a URL that is already
// split lets a caller check many patterns after parsing the address once.
bool UrlPattern::test(const UrlComponents& url) const {
  for (size_t i = 0; i < kUrlPartCount; ++i) {
    if (!regex_accepts(components_[i].regex.get(), url.parts[i])) return false;
  }
  return true;
}

}  // namespace corvel
