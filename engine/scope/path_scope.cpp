/*
 * Decides whether a path lies within a set of patterns or run-time grants. Both sides are first
 * brought to a comparable form: patterns have their variable replaced and are normalised, paths
 * are also resolved through links. Matching afterwards is plain text comparison and does not touch
 * the file system, so scope_admits relies on its callers having done that preparation.
 */
#include "engine/scope/path_scope.h"

#include <cstdlib>

#include "engine/path/base_directory.h"
#include "engine/path/lexical_path.h"
#include "engine/path/path_resolver.h"

namespace corvel {

// Other keys of the object are ignored. A wrong shape throws, as nlohmann's conversions do,
// instead of returning an error value.
void from_json(const nlohmann::json& json, ScopePath& out) {
  if (json.is_string()) {
    out.path = json.get<std::string>();
  } else if (json.is_object() && json.contains("path") && json.at("path").is_string()) {
    out.path = json.at("path").get<std::string>();
  } else {
    throw nlohmann::json::type_error::create(302, "a path scope value is a path text or {\"path\": text}, not " +
                                                      json.dump(), &json);
  }
}

namespace {

// Glob over the whole text; `*` and `?` never cross a "/", `**` does.
bool glob(std::string_view pattern, std::string_view text) {
  // Each call consumes the front of the pattern and recurses on the rest, so success means both
  // texts run out together. A leading dot gets no special treatment: `*` matches hidden names too.
  if (pattern.empty()) return text.empty();
  if (pattern.substr(0, 2) == "**") {
    std::string_view rest = pattern.substr(2);
    // "a/**" matches "a" itself too, as folder scopes are meant.
    if (rest.empty()) return true;
    for (size_t i = 0; i <= text.size(); ++i) {
      if (glob(rest, text.substr(i))) return true;
      if (rest.front() == '/' && i == 0 && glob(rest.substr(1), text)) return true;
    }
    return false;
  }
  if (pattern.front() == '*') {
    for (size_t i = 0; i <= text.size(); ++i) {
      if (glob(pattern.substr(1), text.substr(i))) return true;
      if (i < text.size() && text[i] == '/') break;
    }
    return false;
  }
  // Wildcards that can match nothing are handled above; what remains needs a character, and
  // front() needs a text that is not empty.
  if (text.empty()) return false;
  if (pattern.front() == '?') return text.front() != '/' && glob(pattern.substr(1), text.substr(1));
  return pattern.front() == text.front() && glob(pattern.substr(1), text.substr(1));
}

bool is_under(const std::string& folder, const std::string& path) {
  if (path == folder) return true;
  // The closing slash keeps the folder "/home/a" from covering "/home/ab". The folder must not be
  // empty, since back() reads its last character.
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool path_matches(const std::string& pattern, const std::string& path) {
  // "/a/b/**" also admits "/a/b".
  if (pattern.size() > 3 && pattern.compare(pattern.size() - 3, 3, "/**") == 0 &&
      path == pattern.substr(0, pattern.size() - 3)) {
    return true;
  }
  return glob(pattern, path);
}

EngineResult<std::string> resolve_scope_pattern(const std::string& pattern, const PathResolver* resolver) {
  if (pattern.empty() || pattern.front() != '$') {
    if (pattern.empty() || pattern.front() != '/') {
      return fail(Error::anyhow("a path scope must be absolute or start with a $NAME directory: \"" + pattern + "\""));
    }
    return lexical_path::normalize(pattern);
  }
  const size_t end = pattern.find('/');
  // Without a slash `end` is npos, and substr then takes the whole pattern as the variable.
  const std::string variable = pattern.substr(0, end);
  const auto directory = base_directory_from_variable(variable);
  if (!directory) return fail(Error::anyhow("unknown directory " + variable + " in the path scope \"" + pattern + "\""));
  if (!resolver) return fail(Error::anyhow("no path resolver for the path scope \"" + pattern + "\""));
  auto base = resolver->resolve(*directory, std::nullopt);
  if (!base) return fail(std::move(base).error());
  const std::string rest = end == std::string::npos ? "" : pattern.substr(end);
  return lexical_path::normalize(base.value().string() + rest);
}

EngineResult<std::string> checked_absolute_path(const std::string& path) {
  if (path.empty()) return fail(Error::anyhow("the path is empty"));
  // System calls stop at a NUL, so the text compared with the scopes could differ from the file
  // reached.
  if (path.find('\0') != std::string::npos) return fail(Error::anyhow("the path holds a NUL character"));
  if (path.front() != '/') return fail(Error::anyhow("the path is not absolute: \"" + path + "\""));
  std::filesystem::path normal(lexical_path::normalize(path));
  // Resolve links for the longest part that exists; the rest stays as written.
  std::filesystem::path existing = normal;
  std::filesystem::path rest;
  std::error_code error;
  // Walks up until something exists, because canonical fails on a missing path. If only "/home/u"
  // exists, "/home/u/new/a.txt" leaves `rest` as "new/a.txt/"; the trailing slash comes from
  // joining with the empty `rest` on the first turn and is stripped before returning.
  while (!existing.empty() && !std::filesystem::exists(existing, error)) {
    rest = existing.filename() / rest;
    // The root is its own parent, so without this the loop could run forever.
    if (existing == existing.parent_path()) break;
    existing = existing.parent_path();
  }
  std::filesystem::path real = std::filesystem::canonical(existing, error);
  std::string out = error ? normal.string() : lexical_path::normalize((rest.empty() ? real : real / rest).string());
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// Stored as given and later compared by exact text, so pass the form checked_absolute_path
// returns. Granting twice changes nothing.
void GrantedPaths::grant_file(const std::string& path) {
  std::lock_guard lock(mutex_);
  files_.insert(path);
}

void GrantedPaths::grant_folder(const std::string& path) {
  std::lock_guard lock(mutex_);
  folders_.insert(path);
}

bool GrantedPaths::admits(const std::string& path) const {
  // Grants and checks share this lock, so they may come from different threads.
  std::lock_guard lock(mutex_);
  if (files_.count(path)) return true;
  for (const std::string& folder : folders_) {
    if (is_under(folder, path)) return true;
  }
  return false;
}

bool scope_admits(const std::vector<std::string>& allow, const std::vector<std::string>& deny,
                  const GrantedPaths* granted, const std::string& path) {
  for (const std::string& pattern : deny) {
    if (path_matches(pattern, path)) return false;
  }
  for (const std::string& pattern : allow) {
    if (path_matches(pattern, path)) return true;
  }
  // Null means there are no run-time grants to consult.
  return granted && granted->admits(path);
}

}  // namespace corvel
