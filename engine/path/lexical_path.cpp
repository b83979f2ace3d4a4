/*
 * Splits slash-separated path text into components and computes on those, with text_of turning a
 * list back into text. Normalising, dirname and the file name helpers start from components, while
 * append and join first put raw strings together. A path whose names all cancel out becomes an
 * empty string, which join turns into "." and normalize_lexically hands on as it is.
 */
#include "engine/path/lexical_path.h"

namespace corvel::lexical_path {

namespace {
bool ends_with_separator(const std::string& text) {
  return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

std::string text_of(const std::vector<Component>& parts) {
  std::string out;
  for (const Component& part : parts) {
    if (part.kind == Component::Kind::Root) {
      // The root brings its own separator, so none is added after it: Root and "a" give "/a", not
      // "//a".
      out = "/";
      continue;
    }
    if (!out.empty() && out.back() != '/') out += '/';
    out += part.kind == Component::Kind::Current ? "." : part.kind == Component::Kind::Parent ? ".." : part.name;
  }
  return out;
}
}  // namespace

std::vector<Component> components(const std::string& path) {
  std::vector<Component> out;
  if (is_absolute(path)) out.push_back({Component::Kind::Root, {}});
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    // Leading, repeated and trailing separators produce empty pieces, which are dropped: "/a//b/"
    // gives Root, "a", "b".
    std::string piece = path.substr(start, end - start);
    if (piece == "..") {
      out.push_back({Component::Kind::Parent, {}});
    } else if (piece == ".") {
      if (start == 0) out.push_back({Component::Kind::Current, {}});
    } else if (!piece.empty()) {
      out.push_back({Component::Kind::Normal, std::move(piece)});
    }
    start = end + 1;
  }
  return out;
}

std::string normalize_lexically(const std::string& path) {
  std::vector<Component> result;
  for (Component& part : components(path)) {
    switch (part.kind) {
      case Component::Kind::Root: result.assign(1, part); break;
      case Component::Kind::Current: break;
      case Component::Kind::Parent:
        // With no name to take back, the ".." simply disappears: "../a" becomes "a" and "/../a"
        // becomes "/a".
        if (!result.empty() && result.back().kind == Component::Kind::Normal) result.pop_back();
        break;
      case Component::Kind::Normal: result.push_back(std::move(part)); break;
    }
  }
  return text_of(result);
}

std::string normalize(const std::string& path) {
  std::string out = normalize_lexically(path);
  // Just these exact inputs are kept from coming out empty; "a/.." still gives "".
  if (out.empty() && path == "..") return "..";
  if (out.empty() && (path == "." || path.empty())) return ".";
  // The root already ends with its separator ("/" stays "/"), and a separator alone would make
  // an emptied relative path ("a/../") the root.
  if (ends_with_separator(path) && !out.empty() && out.back() != '/') out += '/';
  return out;
}

// A later absolute part is joined on, where append would let it replace what came before: "/a" and
// "/b" give "/a/b". No parts at all, or parts that cancel out, give ".".
std::string join(const std::vector<std::string>& paths) {
  std::string joined;
  for (const std::string& path : paths) {
    // No separator before the first part: joining "" and "a" must not make "a" absolute.
    if (!joined.empty() && !ends_with_separator(joined)) joined += '/';
    joined += path;
  }
  std::string out = normalize_lexically(joined);
  return out.empty() ? "." : out;
}

std::string append(const std::string& base, const std::string& path) {
  if (is_absolute(path) || base.empty()) return path;
  // An empty path still adds the separator, so "/a" becomes "/a/".
  if (path.empty()) return ends_with_separator(base) ? base : base + "/";
  return ends_with_separator(base) ? base + path : base + "/" + path;
}

std::string resolve(const std::string& cwd, const std::vector<std::string>& paths) {
  std::string out = cwd;
  // Everything is appended first and normalised once at the end: "/home/u" with "a" and "../b"
  // goes through "/home/u/a/../b" to "/home/u/b".
  for (const std::string& path : paths) out = append(out, path);
  return normalize_lexically(out);
}

std::optional<std::string> dirname(const std::string& path) {
  std::vector<Component> parts = components(path);
  if (parts.empty() || (parts.size() == 1 && parts[0].kind == Component::Kind::Root)) return std::nullopt;
  // A lone relative name has an empty parent rather than none: "a" gives "", "/a" gives "/" and
  // "/a/b/" gives "/a".
  parts.pop_back();
  return text_of(parts);
}

std::optional<std::string> file_name(const std::string& path) {
  std::vector<Component> parts = components(path);
  // Trailing separators leave no component behind, so "a/b/" still names "b".
  if (parts.empty() || parts.back().kind != Component::Kind::Normal) return std::nullopt;
  return parts.back().name;
}

std::optional<std::string> extname(const std::string& path) {
  auto name = file_name(path);
  if (!name) return std::nullopt;
  size_t dot = name->rfind('.');
  // "a.tar.gz" gives "gz", ".profile" gives nothing, and "a." gives an empty extension.
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name->substr(dot + 1);
}

std::optional<std::string> basename(const std::string& path, const std::optional<std::string>& ext) {
  auto name = file_name(path);
  if (!name) return std::nullopt;
  // The extension is matched as plain text, dot included: ".txt" turns "a.txt" into "a", but "txt"
  // turns it into "a.".
  if (ext && name->size() >= ext->size() && name->compare(name->size() - ext->size(), ext->size(), *ext) == 0) {
    name->resize(name->size() - ext->size());
  }
  return name;
}

bool is_absolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

}  // namespace corvel::lexical_path
