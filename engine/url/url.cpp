/*
 * Turns text into a URL record with a byte-driven state machine, and records back into text.
 * `parse_url` cleans the input, then `Parser::run` hands one byte at a time, or `kEnd` past the
 * last, to the handler of the current state. Handlers write into `url_`, gather undecided bytes in
 * `buffer_` and may move `pointer_` to have bytes read again; one that returns a failure ends the
 * parse. The serialisers join the record's fields, and the origin methods parse a second time for
 * blob URLs, whose path holds another URL.
 */
#include "engine/url/url.h"

#include <cstddef>

#include "engine/url/percent_encoding.h"
#include "engine/url/special_scheme.h"
#include "engine/url/utf8.h"

namespace corvel {
namespace {

// Outside the 0 to 255 a byte can give, so a NUL in the text is not taken for the end.
constexpr int kEnd = -1;

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
char lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Encoded dots count too, and reach this test as written because the Path set leaves "%" alone.
bool is_single_dot(std::string_view s) { return s == "." || iequals(s, "%2e"); }
bool is_double_dot(std::string_view s) {
  return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) { return is_windows_drive_letter(s) && s[1] == ':'; }
// "C:/x" and "C|?q" match but "C:x" does not: the pair must be the whole first segment.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// The text a URL is read from: leading and trailing C0 controls and spaces dropped, tabs and
// newlines removed wherever they are, invalid UTF-8 repaired.
std::string preprocess(std::string_view input) {
  size_t begin = 0;
  size_t end = input.size();
  while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
  std::string out;
  out.reserve(end - begin);
  // Dropping these bytes before the UTF-8 repair lets a sequence they split join again: C3 0A A9
  // becomes C3 A9, one valid character.
  for (size_t i = begin; i < end; ++i) {
    const char c = input[i];
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return valid_utf8(out);
}

// Each value has its handler in `Parser::step`. A value without a case there would reach the final
// return, which accepts bytes and does nothing with them.
enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

// The state machine of the URL standard's basic parser, over UTF-8 bytes: every decision is on
// an ASCII byte, and the bytes of other code points are only copied or percent-encoded.
class Parser {
 public:
  // Owns its text but only borrows `base`, which must live until `run` returns.
  Parser(std::string input, const Url* base) : input_(std::move(input)), base_(base) {}

  UrlResult run() {
    // A state may step the pointer back, even from the end, to read a byte again in another state.
    while (true) {
      if (auto failure = step(at(pointer_))) return fail(*failure);
      // Tested after the step, so that handlers get `kEnd` and can flush their buffers. A handler
      // that stepped back at the end is below the size here, and the increment lets the next state
      // see `kEnd` as well. The comparison is signed because `scheme` sets the pointer to -1.
      if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) break;
      ++pointer_;
    }
    return std::move(url_);
  }

 private:
  // The unsigned cast matters: byte 0xFF read as a signed char would be -1, the value of `kEnd`.
  int at(std::ptrdiff_t i) const {
    if (i < 0 || i >= static_cast<std::ptrdiff_t>(input_.size())) return kEnd;
    return static_cast<unsigned char>(input_[static_cast<size_t>(i)]);
  }
  std::string_view remaining() const {
    const size_t next = static_cast<size_t>(pointer_ + 1);
    return next < input_.size() ? std::string_view(input_).substr(next) : std::string_view();
  }
  std::string_view from_pointer() const {
    const size_t here = static_cast<size_t>(pointer_);
    return here < input_.size() ? std::string_view(input_).substr(here) : std::string_view();
  }
  bool special() const { return is_special_scheme(url_.scheme); }
  bool is_slash(int c) const { return c == '/' || (special() && c == '\\'); }
  bool ends_authority(int c) const { return c == kEnd || c == '/' || c == '?' || c == '#' || (special() && c == '\\'); }

  void shorten_path() {
    auto& path = url_.path;
    if (url_.scheme == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) return;
    if (!path.empty()) path.pop_back();
  }

  // Needs a base. The relative states that call this are entered only when there is one.
  void copy_authority_from_base() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
  }

  using Step = std::optional<UrlFailure>;
  static Step failure(UrlError error) { return UrlFailure{error, std::nullopt}; }

  Step step(int c) {
    switch (state_) {
      case State::SchemeStart: return scheme_start(c);
      case State::Scheme: return scheme(c);
      case State::NoScheme: return no_scheme(c);
      case State::SpecialRelativeOrAuthority: return special_relative_or_authority(c);
      case State::PathOrAuthority: return path_or_authority(c);
      case State::Relative: return relative(c);
      case State::RelativeSlash: return relative_slash(c);
      case State::SpecialAuthoritySlashes: return special_authority_slashes(c);
      case State::SpecialAuthorityIgnoreSlashes: return special_authority_ignore_slashes(c);
      case State::Authority: return authority(c);
      case State::Host: return host(c);
      case State::Port: return port(c);
      case State::File: return file(c);
      case State::FileSlash: return file_slash(c);
      case State::FileHost: return file_host(c);
      case State::PathStart: return path_start(c);
      case State::Path: return path(c);
      case State::OpaquePath: return opaque_path(c);
      case State::Query: return query(c);
      case State::Fragment: return fragment(c);
    }
    return std::nullopt;
  }

  Step scheme_start(int c) {
    if (is_alpha(c)) {
      buffer_ += lower(c);
      state_ = State::Scheme;
    } else {
      // Stepping back cancels the increment in `run`, so the next state reads this same byte.
      // Other handlers use `--pointer_` the same way.
      state_ = State::NoScheme;
      --pointer_;
    }
    return std::nullopt;
  }

  Step scheme(int c) {
    if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
      buffer_ += lower(c);
      return std::nullopt;
    }
    // The text had no scheme after all, so reading restarts at the first byte: -1 becomes 0 in
    // `run`. With "img/a.png", the "/" throws away "img" and NoScheme starts at "i".
    if (c != ':') {
      buffer_.clear();
      state_ = State::NoScheme;
      pointer_ = -1;
      return std::nullopt;
    }
    url_.scheme = std::move(buffer_);
    buffer_.clear();
    // "file" is special too, so it must be tested before the special branches. "https:a" is
    // relative to an https base, but names the host "a" without one; "web+demo:/a" has a
    // hierarchical path and "mailto:a" an opaque one.
    if (url_.scheme == "file") {
      state_ = State::File;
    } else if (special() && base_ && base_->scheme == url_.scheme) {
      state_ = State::SpecialRelativeOrAuthority;
    } else if (special()) {
      state_ = State::SpecialAuthoritySlashes;
    } else if (remaining().starts_with('/')) {
      state_ = State::PathOrAuthority;
      // Skips the "/" just peeked at, so PathOrAuthority starts on the byte after it.
      ++pointer_;
    } else {
      url_.opaque_path = "";
      state_ = State::OpaquePath;
    }
    return std::nullopt;
  }

  Step no_scheme(int c) {
    if (!base_) return failure(UrlError::RelativeWithoutBase);
    // An opaque path has no segments to resolve against, so only a fragment can be replaced: "#x"
    // against "mailto:a@b" gives "mailto:a@b#x".
    if (base_->has_opaque_path()) {
      if (c != '#') return failure(UrlError::RelativeWithOpaqueBase);
      url_.scheme = base_->scheme;
      url_.opaque_path = base_->opaque_path;
      url_.query = base_->query;
      url_.fragment = "";
      state_ = State::Fragment;
      return std::nullopt;
    }
    state_ = base_->scheme != "file" ? State::Relative : State::File;
    --pointer_;
    return std::nullopt;
  }

  Step special_relative_or_authority(int c) {
    if (c == '/' && remaining().starts_with('/')) {
      state_ = State::SpecialAuthorityIgnoreSlashes;
      ++pointer_;
    } else {
      state_ = State::Relative;
      --pointer_;
    }
    return std::nullopt;
  }

  Step path_or_authority(int c) {
    if (c == '/') {
      state_ = State::Authority;
    } else {
      state_ = State::Path;
      --pointer_;
    }
    return std::nullopt;
  }

  Step relative(int c) {
    // Must come first, because `is_slash` looks at the scheme to decide whether "\" counts.
    url_.scheme = base_->scheme;
    if (is_slash(c)) {
      state_ = State::RelativeSlash;
      return std::nullopt;
    }
    // Starts from the base and drops what the text replaces. "?q" keeps the path, "#f" keeps path
    // and query, and an empty text keeps both but not the base's fragment. Anything else replaces
    // the last segment: "c" against "/a/b" gives "/a/c".
    copy_authority_from_base();
    url_.path = base_->path;
    url_.query = base_->query;
    if (c == '?') {
      url_.query = "";
      state_ = State::Query;
    } else if (c == '#') {
      url_.fragment = "";
      state_ = State::Fragment;
    } else if (c != kEnd) {
      url_.query.reset();
      shorten_path();
      state_ = State::Path;
      --pointer_;
    }
    return std::nullopt;
  }

  // A second slash starts a new authority; otherwise the base's authority stays and the path
  // begins afresh, as its segments were not copied.
  Step relative_slash(int c) {
    if (special() && (c == '/' || c == '\\')) {
      state_ = State::SpecialAuthorityIgnoreSlashes;
    } else if (c == '/') {
      state_ = State::Authority;
    } else {
      copy_authority_from_base();
      state_ = State::Path;
      --pointer_;
    }
    return std::nullopt;
  }

  Step special_authority_slashes(int c) {
    state_ = State::SpecialAuthorityIgnoreSlashes;
    if (c == '/' && remaining().starts_with('/')) {
      ++pointer_;
    } else {
      --pointer_;
    }
    return std::nullopt;
  }

  Step special_authority_ignore_slashes(int c) {
    if (c != '/' && c != '\\') {
      state_ = State::Authority;
      --pointer_;
    }
    return std::nullopt;
  }

  // Whether the bytes are credentials or a host is known only at "@" or at the end of the
  // authority, so they wait unencoded in `buffer_`.
  Step authority(int c) {
    if (c == '@') {
      if (at_sign_seen_) buffer_ = "%40" + buffer_;
      at_sign_seen_ = true;
      for (char b : buffer_) {
        // Only the first ":" separates; later ones are encoded into the password, so "u:p:q@"
        // gives "p%3Aq".
        if (b == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        percent_encode_into(password_token_seen_ ? url_.password : url_.username, std::string_view(&b, 1),
                            EncodeSet::Userinfo);
      }
      buffer_.clear();
      return std::nullopt;
    }
    if (ends_authority(c)) {
      if (at_sign_seen_ && buffer_.empty()) return failure(UrlError::EmptyHost);
      pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
      buffer_.clear();
      state_ = State::Host;
      return std::nullopt;
    }
    buffer_ += static_cast<char>(c);
    return std::nullopt;
  }

  // Callers pass a view of `buffer_`, so it is cleared only after parsing. A failure keeps the
  // `HostError` for `describe`.
  Step set_host(std::string_view text) {
    auto parsed = parse_host(text, !special());
    if (!parsed) return UrlFailure{UrlError::InvalidHost, parsed.error()};
    url_.host = std::move(*parsed);
    buffer_.clear();
    return std::nullopt;
  }

  Step host(int c) {
    // Inside brackets a ":" is part of the address, as in "[::1]:80", where only the last one
    // starts the port.
    if (c == ':' && !inside_brackets_) {
      if (buffer_.empty()) return failure(UrlError::EmptyHost);
      state_ = State::Port;
      return set_host(buffer_);
    }
    if (ends_authority(c)) {
      --pointer_;
      if (special() && buffer_.empty()) return failure(UrlError::EmptyHost);
      state_ = State::PathStart;
      if (buffer_.empty()) {
        url_.host = Host{HostKind::Empty, ""};
        return std::nullopt;
      }
      return set_host(buffer_);
    }
    if (c == '[') inside_brackets_ = true;
    if (c == ']') inside_brackets_ = false;
    buffer_ += static_cast<char>(c);
    return std::nullopt;
  }

  Step port(int c) {
    if (is_digit(c)) {
      buffer_ += static_cast<char>(c);
      return std::nullopt;
    }
    if (!ends_authority(c)) return failure(UrlError::InvalidPort);
    if (!buffer_.empty()) {
      uint32_t value = 0;
      for (char d : buffer_) {
        value = value * 10 + static_cast<uint32_t>(d - '0');
        // Checking at each digit keeps `value` at 655359 or less, so a long run of digits cannot
        // overflow it. Leading zeros do no harm.
        if (value > 65535) return failure(UrlError::InvalidPort);
      }
      const auto implied = default_port(url_.scheme);
      if (implied && *implied == value) {
        url_.port.reset();
      } else {
        url_.port = static_cast<uint16_t>(value);
      }
      buffer_.clear();
    }
    state_ = State::PathStart;
    --pointer_;
    return std::nullopt;
  }

  Step file(int c) {
    url_.scheme = "file";
    url_.host = Host{HostKind::Empty, ""};
    if (c == '/' || c == '\\') {
      state_ = State::FileSlash;
      return std::nullopt;
    }
    // Like `relative`, this starts from the base and drops what the text replaces.
    if (base_ && base_->scheme == "file") {
      url_.host = base_->host;
      url_.path = base_->path;
      url_.query = base_->query;
      if (c == '?') {
        url_.query = "";
        state_ = State::Query;
        return std::nullopt;
      }
      if (c == '#') {
        url_.fragment = "";
        state_ = State::Fragment;
        return std::nullopt;
      }
      if (c != kEnd) {
        url_.query.reset();
        if (!starts_with_windows_drive_letter(from_pointer())) {
          shorten_path();
        } else {
          url_.path.clear();
        }
      } else {
        return std::nullopt;
      }
    }
    state_ = State::Path;
    --pointer_;
    return std::nullopt;
  }

  Step file_slash(int c) {
    if (c == '/' || c == '\\') {
      state_ = State::FileHost;
      return std::nullopt;
    }
    if (base_ && base_->scheme == "file") {
      url_.host = base_->host;
      if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path.empty() &&
          is_normalized_windows_drive_letter(base_->path[0])) {
        url_.path.push_back(base_->path[0]);
      }
    }
    state_ = State::Path;
    --pointer_;
    return std::nullopt;
  }

  Step file_host(int c) {
    if (!(c == kEnd || c == '/' || c == '\\' || c == '?' || c == '#')) {
      buffer_ += static_cast<char>(c);
      return std::nullopt;
    }
    --pointer_;
    if (is_windows_drive_letter(buffer_)) {
      // A drive letter is the path's first segment, not a host: the path state takes the buffer.
      state_ = State::Path;
      return std::nullopt;
    }
    state_ = State::PathStart;
    if (buffer_.empty()) {
      url_.host = Host{HostKind::Empty, ""};
      return std::nullopt;
    }
    if (auto failed = set_host(buffer_)) return failed;
    if (url_.host->text == "localhost") url_.host = Host{HostKind::Empty, ""};
    return std::nullopt;
  }

  Step path_start(int c) {
    if (special()) {
      state_ = State::Path;
      if (c != '/' && c != '\\') --pointer_;
    } else if (c == '?') {
      url_.query = "";
      state_ = State::Query;
    } else if (c == '#') {
      url_.fragment = "";
      state_ = State::Fragment;
    } else if (c != kEnd) {
      state_ = State::Path;
      if (c != '/') --pointer_;
    }
    return std::nullopt;
  }

  Step path(int c) {
    const bool slash = is_slash(c);
    if (!(c == kEnd || slash || c == '?' || c == '#')) {
      const char byte = static_cast<char>(c);
      percent_encode_into(buffer_, std::string_view(&byte, 1), EncodeSet::Path);
      return std::nullopt;
    }
    // Dot segments are resolved as they are read. One that ends the path leaves an empty segment
    // to keep the final slash: "/a/b/.." gives "/a/" and "/a/." gives "/a/", while "/a/./b" is
    // just "/a/b".
    if (is_double_dot(buffer_)) {
      shorten_path();
      if (!slash) url_.path.emplace_back();
    } else if (is_single_dot(buffer_) && !slash) {
      url_.path.emplace_back();
    } else if (!is_single_dot(buffer_)) {
      // Only a file URL's first segment can be a drive; "C|" is stored as "C:", the form
      // `shorten_path` recognises.
      if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
      url_.path.push_back(buffer_);
    }
    buffer_.clear();
    if (c == '?') {
      url_.query = "";
      state_ = State::Query;
    } else if (c == '#') {
      url_.fragment = "";
      state_ = State::Fragment;
    }
    return std::nullopt;
  }

  // `scheme` sets `opaque_path` to "" before entering this state, so the dereferences below have a
  // value.
  Step opaque_path(int c) {
    if (c == '?') {
      url_.query = "";
      state_ = State::Query;
    } else if (c == '#') {
      url_.fragment = "";
      state_ = State::Fragment;
    } else if (c == ' ') {
      // A space before the query or fragment is encoded, so that it survives their removal.
      const char next = remaining().empty() ? '\0' : remaining()[0];
      *url_.opaque_path += next == '?' || next == '#' ? "%20" : " ";
    } else if (c != kEnd) {
      const char byte = static_cast<char>(c);
      percent_encode_into(*url_.opaque_path, std::string_view(&byte, 1), EncodeSet::C0Control);
    }
    return std::nullopt;
  }

  // The state before must have set `query` to "". Encoding waits for the end and depends on the
  // scheme: "it's" becomes "it%27s" in an http URL and stays as it is in a mailto one.
  Step query(int c) {
    if (c == '#' || c == kEnd) {
      percent_encode_into(*url_.query, buffer_, special() ? EncodeSet::SpecialQuery : EncodeSet::Query);
      buffer_.clear();
      if (c == '#') {
        url_.fragment = "";
        state_ = State::Fragment;
      }
      return std::nullopt;
    }
    buffer_ += static_cast<char>(c);
    return std::nullopt;
  }

  // Nothing but the end of the text ends a fragment, so a further "#" is kept as it is.
  Step fragment(int c) {
    if (c != kEnd) {
      const char byte = static_cast<char>(c);
      percent_encode_into(*url_.fragment, std::string_view(&byte, 1), EncodeSet::Fragment);
    }
    return std::nullopt;
  }

  std::string input_;
  const Url* base_;
  Url url_;
  State state_ = State::SchemeStart;
  // Passed on empty from state to state, except from SchemeStart to Scheme and when FileHost
  // leaves a drive letter for Path.
  std::string buffer_;
  // Signed, since -1 stands for the place before the first byte.
  std::ptrdiff_t pointer_ = 0;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

}  // namespace

std::string describe(const UrlFailure& failure) {
  switch (failure.error) {
    case UrlError::RelativeWithoutBase: return "relative URL without a base";
    case UrlError::RelativeWithOpaqueBase: return "relative URL with a base that cannot be a base";
    case UrlError::EmptyHost: return "empty host";
    // The fallback gives a text even to a failure built without a `HostError`.
    case UrlError::InvalidHost: return std::string(describe(failure.host.value_or(HostError::ForbiddenCodePoint)));
    case UrlError::InvalidPort: return "invalid port number";
  }
  return "invalid URL";
}

bool Url::special() const { return is_special_scheme(scheme); }

std::string Url::href() const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    if (has_credentials()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += host_text();
  } else if (!has_opaque_path() && path.size() > 1 && path[0].empty()) {
    // "web+demo:/.//not-a-host/": without "/." the path would read back as a host.
    out += "/.";
  }
  out += pathname();
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::string Url::protocol() const { return scheme + ":"; }

std::string Url::hostname() const { return host ? host->text : std::string(); }

std::string Url::host_text() const {
  if (!host) return {};
  if (!port) return host->text;
  return host->text + ":" + std::to_string(*port);
}

std::string Url::port_text() const { return port ? std::to_string(*port) : std::string(); }

std::string Url::pathname() const {
  if (opaque_path) return *opaque_path;
  std::string out;
  // An empty last segment gives the final slash: "a" and "" make "/a/". No segments make "".
  for (const std::string& segment : path) out += "/" + segment;
  return out;
}

std::string Url::search() const { return query && !query->empty() ? "?" + *query : std::string(); }

std::string Url::hash() const { return fragment && !fragment->empty() ? "#" + *fragment : std::string(); }

// A blob URL counts only if its path parses as an http or https URL. A blob inside a blob does
// not, so `origin` goes at most one level down. "file" is special but has no tuple origin.
bool Url::has_tuple_origin() const {
  if (scheme == "blob") {
    auto inner = parse_url(pathname());
    return inner && (inner->scheme == "http" || inner->scheme == "https");
  }
  return scheme == "ftp" || scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss";
}

std::string Url::origin() const {
  if (!has_tuple_origin()) return "null";
  // `has_tuple_origin` has just parsed this same path with success, so the result holds a URL.
  if (scheme == "blob") return parse_url(pathname())->origin();
  return scheme + "://" + host_text();
}

// What the record takes from `base` is copied, so the base is needed only during the call.
UrlResult parse_url(std::string_view input, const Url* base) { return Parser(preprocess(input), base).run(); }

}  // namespace corvel
