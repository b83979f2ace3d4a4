#include "engine/scripts/template.h"

#include <algorithm>

#include "engine/json/json_bytes.h"

namespace corvel::scripts {

namespace {

constexpr std::string_view kParseOpen = "JSON.parse('";
constexpr std::string_view kParseClose = "')";

using Hole = std::pair<std::string, std::string>;

// The longest hole starting at `rest`, so a name that is a prefix of another cannot steal it.
const Hole* hole_at(std::string_view rest, const std::vector<Hole>& holes) {
  const Hole* best = nullptr;
  for (const auto& hole : holes) {
    if (rest.starts_with(hole.first) && (!best || hole.first.size() > best->first.size())) best = &hole;
  }
  return best;
}

std::string library_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Text that goes between the quotes unchanged: printable ASCII other than the quote and the
// backslash. Long results are mostly such text, and the library's writer decodes every byte.
bool needs_no_escaping(std::string_view text) { return json_bytes::is_plain_string_text(text); }

// Room for `more` bytes and a little of what follows, growing at least twofold: a large string
// would otherwise fill the text exactly, and its closing quote copy it all again.
void make_room(std::string& out, size_t more) {
  const size_t needed = out.size() + more;
  if (needed > out.capacity()) out.reserve(std::max(needed + needed / 16 + 64, 2 * out.capacity()));
}

// A text that needs no escaping, between quotes.
void append_quoted(std::string& out, const std::string& text) {
  make_room(out, text.size() + 2);
  out += '"';
  out += text;
  out += '"';
}

void append_string(std::string& out, const std::string& text) {
  if (!needs_no_escaping(text)) {
    out += library_text(nlohmann::json(text));
    return;
  }
  append_quoted(out, text);
}

void append_json(std::string& out, const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.get_ref<const nlohmann::json::object_t&>()) {
        if (!first) out += ',';
        first = false;
        append_string(out, key);
        out += ':';
        append_json(out, member);
      }
      out += '}';
      return;
    }
    case nlohmann::json::value_t::array: {
      out += '[';
      bool first = true;
      for (const nlohmann::json& element : value.get_ref<const nlohmann::json::array_t&>()) {
        if (!first) out += ',';
        first = false;
        append_json(out, element);
      }
      out += ']';
      return;
    }
    case nlohmann::json::value_t::string: {
      // One look at every byte: a long string is most of what a large answer is.
      const std::string& text = value.get_ref<const std::string&>();
      if (!needs_no_escaping(text)) {
        out += library_text(value);
        return;
      }
      append_quoted(out, text);
      return;
    }
    default:
      out += library_text(value);
  }
}

}  // namespace

size_t json_parse_literal_size(std::string_view json_text) {
  size_t size = kParseOpen.size() + kParseClose.size() + json_text.size();
  for (char c : json_text) {
    if (c == '\\' || c == '\'' || c == '\n' || c == '\r') ++size;
  }
  return size;
}

std::string json_parse_literal(std::string_view json_text) {
  std::string out;
  out.reserve(json_parse_literal_size(json_text));
  out += kParseOpen;
  for (char c : json_text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      // Whitespace between JSON tokens may be a line break, which would end the string literal.
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  out += kParseClose;
  return out;
}

std::string json_text(const nlohmann::json& value) {
  std::string out;
  append_json(out, value);
  return out;
}

std::string render_template(std::string_view text, const TemplateValues& templates, const RawValues& raws) {
  std::vector<Hole> holes;
  holes.reserve(templates.size() + raws.size());
  for (const auto& [name, value] : templates) {
    holes.emplace_back("__TEMPLATE_" + name + "__", json_parse_literal(json_text(value)));
  }
  for (const auto& [name, value] : raws) holes.emplace_back("__RAW_" + name + "__", value);
  return render_holes(text, holes);
}

// One pass over the original text: inserted values are never searched for holes again.
std::string render_holes(std::string_view text, const std::vector<Hole>& holes) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t next = text.find("__", pos);
    if (next == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, next - pos));
    if (const Hole* hole = hole_at(text.substr(next), holes)) {
      out += hole->second;
      pos = next + hole->first.size();
    } else {
      out += '_';
      pos = next + 1;
    }
  }
  return out;
}

}  // namespace corvel::scripts
