#include "engine/ipc/plain_message.h"

#include <array>

#include "engine/json/json_bytes.h"
#include "engine/json/json_cursor.h"
#include "engine/json/json_text.h"

namespace corvel {

namespace {

enum Member : unsigned { kCmd, kCallback, kError, kPayload, kOptions, kInvokeKey, kOther };
constexpr std::array<std::string_view, 6> kNames = {"cmd", "callback", "error", "payload", "options",
                                                    "__CORVEL_INVOKE_KEY__"};
constexpr unsigned kRequired = (1u << kCmd) | (1u << kCallback) | (1u << kError) | (1u << kPayload) | (1u << kInvokeKey);

Member member_of(std::string_view key) {
  for (unsigned i = 0; i < kNames.size(); ++i) {
    if (key == kNames[i]) return static_cast<Member>(i);
  }
  return kOther;
}

// Printable ASCII that a JSON string holds as itself.
bool is_plain(char c) { return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\'; }
bool starts_value(char c) {
  return c == '{' || c == '[' || c == '"' || c == '-' || (c >= '0' && c <= '9') || c == 't' || c == 'f' || c == 'n';
}

class Reader : public JsonCursor {
 public:
  using JsonCursor::JsonCursor;

  // A string of plain characters; its text without the quotes.
  std::optional<std::string_view> plain_string() {
    if (!take('"')) return std::nullopt;
    const size_t start = at_;
    while (at_ < text_.size() && is_plain(text_[at_])) ++at_;
    if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
    return text_.substr(start, at_++ - start);
  }

  // A whole number without sign, fraction or exponent that fits 32 bits.
  std::optional<uint32_t> small_number() {
    skip_space();
    const size_t start = at_;
    uint64_t value = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9' && at_ - start < 10) {
      value = value * 10 + static_cast<uint64_t>(text_[at_++] - '0');
    }
    const size_t digits = at_ - start;
    if (digits == 0 || (digits > 1 && text_[start] == '0') || value > UINT32_MAX) return std::nullopt;
    if (at_ < text_.size() && !is_json_space(text_[at_]) && text_[at_] != ',' && text_[at_] != '}') return std::nullopt;
    return static_cast<uint32_t>(value);
  }

  // One value's text, up to the comma or brace that ends it at this level, without surrounding
  // space; where it ends is found by brackets outside strings, what it holds is not checked.
  std::optional<std::string_view> value_text() {
    skip_space();
    if (at_ >= text_.size() || !starts_value(text_[at_])) return std::nullopt;
    const size_t start = at_;
    size_t depth = 0;
    for (; at_ < text_.size(); ++at_) {
      const char c = text_[at_];
      if (c == '"') {
        at_ = json_bytes::string_end(text_, at_ + 1);
      } else if (c == '[' || c == '{') {
        ++depth;
      } else if (c == ']' || c == '}') {
        if (depth == 0) break;
        --depth;
      } else if (c == ',' && depth == 0) {
        break;
      }
    }
    if (depth != 0 || at_ >= text_.size()) return std::nullopt;
    size_t end = at_;
    while (end > start && is_json_space(text_[end - 1])) --end;
    return text_.substr(start, end - start);
  }
};

// The options as the general reader would see them, without a repeated member of its own: with
// an escape in the text, or one of its names written twice, the general reader must decide.
bool plain_options(std::string_view text) {
  if (text.find('\\') != std::string_view::npos) return false;
  for (std::string_view name : {std::string_view("\"headers\""), std::string_view("\"customProtocolIpcBlocked\"")}) {
    const size_t first = text.find(name);
    if (first != std::string_view::npos && text.find(name, first + 1) != std::string_view::npos) return false;
  }
  return true;
}

bool read_member(Reader& read, Member member, PlainMessage& out) {
  switch (member) {
    case kCmd:
    case kInvokeKey: {
      auto text = read.plain_string();
      if (!text) return false;
      (member == kCmd ? out.cmd : out.invoke_key) = *text;
      return true;
    }
    case kCallback:
    case kError: {
      auto id = read.small_number();
      if (!id) return false;
      (member == kCallback ? out.callback : out.error) = *id;
      return true;
    }
    case kPayload: {
      auto text = read.value_text();
      if (!text) return false;
      out.payload = *text;
      return true;
    }
    case kOptions: {
      auto text = read.value_text();
      if (!text || !plain_options(*text)) return false;
      out.options = *text;
      return true;
    }
    case kOther: {
      auto text = read.value_text();
      return text && is_json_text(*text);
    }
  }
  return false;
}

}  // namespace

std::optional<PlainMessage> read_plain_message(std::string_view text) {
  // The JSON reader takes a NUL byte for the end of its input: a value text cut short by one
  // would read where the whole text does not.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  Reader read(text);
  if (!read.take('{')) return std::nullopt;
  PlainMessage out;
  unsigned seen = 0;
  do {
    auto key = read.plain_string();
    if (!key || !read.take(':')) return std::nullopt;
    const Member member = member_of(*key);
    if (member != kOther) {
      if (seen & (1u << member)) return std::nullopt;
      seen |= 1u << member;
    }
    if (!read_member(read, member, out)) return std::nullopt;
  } while (read.take(','));
  if (!read.take('}') || !read.at_end() || (seen & kRequired) != kRequired) return std::nullopt;
  return out;
}

}  // namespace corvel
