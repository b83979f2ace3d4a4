#pragma once
// Paths as text, the way the page's path helpers compute with them. Nothing here touches the
// file system: a path from a script is never opened.
#include <optional>
#include <string>
#include <vector>

namespace corvel::lexical_path {

// One piece of a path: the root, ".", "..", or a name.
struct Component {
  enum class Kind { Root, Current, Parent, Normal } kind;
  std::string name;  // Normal only
};

// Pieces in order; separators repeat freely, and "." is kept only at the start of a relative path.
std::vector<Component> components(const std::string& path);
// Drops ".", lets ".." take back the last name (never the root, nothing when there is none).
std::string normalize_lexically(const std::string& path);
std::string normalize(const std::string& path);
std::string join(const std::vector<std::string>& paths);
// `cwd` with each path appended in order (an absolute one replaces what came before), normalised.
std::string resolve(const std::string& cwd, const std::vector<std::string>& paths);
// Appends as path joining does: an absolute `path` replaces `base`.
std::string append(const std::string& base, const std::string& path);
// Nothing when the path has no parent ("/", "").
std::optional<std::string> dirname(const std::string& path);
// The last name, nothing when the path ends in the root or "..".
std::optional<std::string> file_name(const std::string& path);
// The text after the file name's last ".", unless that dot starts the name.
std::optional<std::string> extname(const std::string& path);
std::optional<std::string> basename(const std::string& path, const std::optional<std::string>& ext);
bool is_absolute(const std::string& path);

}  // namespace corvel::lexical_path
