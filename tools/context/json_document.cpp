/*
 * Reads JSON text into a tree in which each key and value carries its line and column. One cursor
 * moves through the text: document() starts value(), which picks a routine by the first byte, and
 * array() and object() call value() again for what they hold. A failure stores one error and
 * returns false through the callers, so the first fault ends the run. Repeated keys are no
 * failure; they collect in a list beside the tree.
 */
#include "tools/context/json_document.h"

#include <set>

namespace corvel::context {
namespace {

constexpr size_t kMaxDepth = 512;

// Holds a view of the text, so the text must outlive the reader. pos_ never passes the end, which
// keeps substr(pos_, ...) from throwing.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::variant<JsonDocument, JsonSyntaxError> document() {
    JsonDocument document;
    // Some editors start UTF-8 files with a byte order mark; it is not part of the JSON text.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
      // Columns count from line_start_, so moving it along with pos_ gives the first character
      // after the mark column 1 rather than 4.
      pos_ = 3;
      line_start_ = 3;
    }
    skip_space();
    if (!value(document.root, 0)) return error_;
    skip_space();
    if (pos_ < text_.size()) {
      fail("unexpected text after the JSON value");
      return error_;
    }
    document.duplicates = std::move(duplicates_);
    return document;
  }

 private:
  Place place() const { return {line_, pos_ - line_start_ + 1}; }

  // Returns false so that a caller can write `return fail(...)`. The error gets the place of pos_
  // at this moment, which is why some callers move pos_ back first.
  bool fail(std::string message) {
    error_ = {place(), std::move(message), {}};
    return false;
  }

  // Needs pos_ inside the text. Only steps that may cross a line break need it; strings, numbers
  // and literals raise pos_ directly, since they hold no raw newline.
  void advance() {
    if (text_[pos_] == '\n') {
      ++line_;
      line_start_ = pos_ + 1;
    }
    ++pos_;
  }

  void skip_space() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r')) {
      advance();
    }
  }

  bool literal(std::string_view word) {
    // substr stops at the end of the text, so a cut-off `tru` simply compares unequal.
    if (text_.substr(pos_, word.size()) != word) return fail("invalid literal; expected a JSON value");
    pos_ += word.size();
    return true;
  }

  // Expects the white space before the value to be skipped already, since node.place is taken at
  // once. The root has depth 0 and each array or object adds 1, so depth 512 is still read and 513
  // is refused.
  bool value(JsonNode& node, size_t depth) {
    if (depth > kMaxDepth) return fail("nesting deeper than 512 levels");
    node.place = place();
    if (pos_ >= text_.size()) return fail("unexpected end of file; expected a JSON value");
    switch (text_[pos_]) {
      case '{': return object(node, depth);
      case '[': return array(node, depth);
      case '"': {
        node.kind = JsonNode::Kind::String;
        std::string text;
        if (!string(text)) return false;
        node.scalar = std::move(text);
        return true;
      }
      case 't': node.kind = JsonNode::Kind::Boolean; node.scalar = true; return literal("true");
      case 'f': node.kind = JsonNode::Kind::Boolean; node.scalar = false; return literal("false");
      case 'n': node.kind = JsonNode::Kind::Null; node.scalar = nullptr; return literal("null");
      default: return number(node);
    }
  }

  bool number(JsonNode& node) {
    const size_t start = pos_;
    auto digits = [&] {
      const size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      return pos_ > from;
    };
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    // A leading zero stands alone: `012` ends as the number 0, and the caller then fails at the
    // `1`, where it expects a comma, a closing bracket or the end.
    if (pos_ < text_.size() && text_[pos_] == '0') {
      ++pos_;
    } else if (!digits()) {
      // Back to the start, so that `-x` is reported at the minus sign.
      pos_ = start;
      return fail("unexpected character; expected a JSON value");
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (!digits()) return fail("expected a digit after the decimal point");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!digits()) return fail("expected a digit in the exponent");
    }
    node.kind = JsonNode::Kind::Number;
    // The token is valid JSON, so nlohmann gives it the same integer or float form as elsewhere;
    // it refuses only a number beyond the range of a double.
    try {
      node.scalar = nlohmann::json::parse(text_.substr(start, pos_ - start));
    } catch (const nlohmann::json::exception&) {
      pos_ = start;
      return fail("the number is too large for a double");
    }
    return true;
  }

  // Writes one to four bytes by the size of the code point. U+00E9 takes the second branch: 0xE9
  // >> 6 is 3, giving 0xC3, and the low six bits, 0x29, give 0xA9. Surrogates never come in,
  // because escape() joins or refuses them.
  static void append_utf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool hex4(uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      if (pos_ >= text_.size()) return fail("unexpected end of file in a \\u escape");
      const char c = text_[pos_];
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return fail("invalid \\u escape; expected four hexadecimal digits");
      out = out * 16 + static_cast<uint32_t>(digit);
      ++pos_;
    }
    return true;
  }

  bool escape(std::string& out) {
    if (pos_ >= text_.size()) return fail("unexpected end of file in a string");
    const char c = text_[pos_++];
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      // pos_ has passed the character; step back so the error points at it.
      default: --pos_; return fail("invalid escape in a string");
    }
    uint32_t code = 0;
    if (!hex4(code)) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      uint32_t low = 0;
      if (text_.substr(pos_, 2) != "\\u") return fail("a high surrogate must be followed by a low one");
      pos_ += 2;
      if (!hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return fail("a high surrogate must be followed by a low one");
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      return fail("a low surrogate without a high one");
    }
    append_utf8(out, code);
    return true;
  }

  bool string(std::string& out) {
    ++pos_;  // opening quote
    while (true) {
      if (pos_ >= text_.size()) return fail("unexpected end of file in a string");
      // As a plain char, which may be signed, a UTF-8 byte from 0x80 up could be negative and be
      // taken for a control character below.
      const unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c < 0x20) return fail("control character in a string; write it as an escape");
      if (c == '\\') {
        ++pos_;
        if (!escape(out)) return false;
        continue;
      }
      out += static_cast<char>(c);
      ++pos_;
    }
  }

  bool expect(char c, const char* what) {
    skip_space();
    if (pos_ >= text_.size() || text_[pos_] != c) return fail(std::string("expected ") + what);
    advance();
    return true;
  }

  bool array(JsonNode& node, size_t depth) {
    node.kind = JsonNode::Kind::Array;
    advance();
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == ']') {
      advance();
      return true;
    }
    while (true) {
      skip_space();
      // The reference stays valid: reading the item grows the item's own lists, not node.items.
      JsonNode& item = node.items.emplace_back();
      if (!value(item, depth + 1)) return false;
      skip_space();
      if (pos_ < text_.size() && text_[pos_] == ']') {
        advance();
        return true;
      }
      if (!expect(',', "',' or ']' after an array element")) return false;
    }
  }

  bool object(JsonNode& node, size_t depth) {
    node.kind = JsonNode::Kind::Object;
    advance();
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == '}') {
      advance();
      return true;
    }
    std::set<std::string, std::less<>> seen;
    while (true) {
      skip_space();
      if (pos_ >= text_.size() || text_[pos_] != '"') return fail("expected a key in double quotes");
      JsonMember member;
      member.key_place = place();
      if (!string(member.key)) return false;
      if (!expect(':', "':' after a key")) return false;
      skip_space();
      member.value = std::make_shared<JsonNode>();
      if (!value(*member.value, depth + 1)) return false;
      // The value has been read by now even for a repeated key, since the cursor must get past it.
      // The first appearance stays in the tree; later ones are only recorded.
      if (!seen.insert(member.key).second) {
        duplicates_.push_back({member.key_place, "duplicate key", member.key});
      } else {
        node.members.push_back(std::move(member));
      }
      skip_space();
      if (pos_ < text_.size() && text_[pos_] == '}') {
        advance();
        return true;
      }
      if (!expect(',', "',' or '}' after an object member")) return false;
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  size_t line_ = 1;
  size_t line_start_ = 0;
  JsonSyntaxError error_;
  // Filled by object() at every depth and handed over only when the whole document parses.
  std::vector<JsonSyntaxError> duplicates_;
};

}  // namespace

// A linear scan in file order. The pointer leads into members and holds only while that list is
// unchanged.
const JsonMember* JsonNode::find_member(std::string_view key) const {
  for (const JsonMember& member : members) {
    if (member.key == key) return &member;
  }
  return nullptr;
}

const JsonNode* JsonNode::find(std::string_view key) const {
  const JsonMember* member = find_member(key);
  return member ? member->value.get() : nullptr;
}

// nlohmann's default object sorts its keys, so file order is lost here. An empty array or object
// still comes out as [] or {}, because the result starts as that type and not as null.
nlohmann::json JsonNode::to_json() const {
  switch (kind) {
    case Kind::Array: {
      nlohmann::json out = nlohmann::json::array();
      for (const JsonNode& item : items) out.push_back(item.to_json());
      return out;
    }
    case Kind::Object: {
      nlohmann::json out = nlohmann::json::object();
      for (const JsonMember& member : members) out[member.key] = member.value->to_json();
      return out;
    }
    default: return scalar;
  }
}

std::string describe_kind(JsonNode::Kind kind) {
  switch (kind) {
    case JsonNode::Kind::Null: return "null";
    case JsonNode::Kind::Boolean: return "a boolean";
    case JsonNode::Kind::Number: return "a number";
    case JsonNode::Kind::String: return "a string";
    case JsonNode::Kind::Array: return "an array";
    case JsonNode::Kind::Object: return "an object";
  }
  return "a value";
}

std::variant<JsonDocument, JsonSyntaxError> parse_json_document(std::string_view text) {
  return Reader(text).document();
}

}  // namespace corvel::context
