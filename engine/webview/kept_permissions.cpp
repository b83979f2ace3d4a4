/*
 * Turns lines of text into permission decisions and back, so that answers survive a restart.
 * Loading reads the whole file and hands it to the parser, which sorts lines into a map keyed by
 * kind and origin and a list of lines it could not read. Saving writes both out again, while
 * comment lines are dropped and replaced by one fixed header. Lookups and updates touch only the
 * map in memory, so a new decision reaches the disk only when the caller saves.
 */
#include "engine/webview/kept_permissions.h"

#include <glib.h>

#include <sstream>

#include "engine/webview/permission_policy.h"

namespace corvel {
namespace {

// Names are looked up through this list alone: a kind left out of it could be saved, but its line
// would come back as unread.
constexpr PermissionKind kKinds[] = {
    PermissionKind::Notifications, PermissionKind::Geolocation, PermissionKind::Camera,
    PermissionKind::Microphone, PermissionKind::CameraAndMicrophone, PermissionKind::ScreenCapture,
    PermissionKind::ClipboardRead, PermissionKind::DeviceInfo, PermissionKind::MediaKeys,
    PermissionKind::PointerLock, PermissionKind::StorageAccess,
};

// The words are views into `line`, so its text must outlive them. Runs of blanks count as one
// separator, and trailing blanks add no empty word.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    const size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    size_t end = line.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    at = end;
  }
  return words;
}

bool is_comment(std::string_view line) {
  const size_t start = line.find_first_not_of(" \t\r");
  return start == std::string_view::npos || line[start] == '#';
}

std::optional<bool> answer_named(std::string_view word) {
  if (word == "allow") return true;
  if (word == "block") return false;
  return std::nullopt;
}

}  // namespace

std::optional<PermissionKind> permission_kind_named(std::string_view name) {
  for (PermissionKind kind : kKinds)
    if (name == permission_kind_name(kind)) return kind;
  return std::nullopt;
}

bool reads_as_origin(std::string_view origin) {
  const size_t separator = origin.find("://");
  if (separator == std::string_view::npos || separator == 0) return false;
  for (char c : origin.substr(0, separator))
    if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  const std::string_view authority = origin.substr(separator + 3);
  if (authority.empty()) return false;
  for (char c : authority)
    if (!g_ascii_isgraph(c) || c == '/' || c == '?' || c == '#' || c == '@') return false;
  return true;
}

KeptPermissions KeptPermissions::parse(std::string_view text, std::vector<std::string>* problems) {
  KeptPermissions kept;
  size_t number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view written = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    std::string_view line = written;
    // Without this, a file with CRLF line ends would give "allow\r" as its third word, which names
    // no answer.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (is_comment(line)) continue;
    const auto words = words_of(line);
    const auto kind = words.size() == 3 ? permission_kind_named(words[0]) : std::nullopt;
    const auto answer = words.size() == 3 ? answer_named(words[2]) : std::nullopt;
    if (!kind || !answer || !reads_as_origin(words[1])) {
      if (problems)
        problems->push_back("line " + std::to_string(number) +
                            " is not \"<kind> <origin> allow|block\": " + std::string(line.substr(0, 200)));
      // Kept byte for byte (a carriage return too), so that writing the file back changes nothing.
      kept.unread_.emplace_back(written);
      continue;
    }
    // When a kind and origin appear twice, the later line wins.
    kept.decisions_[{*kind, std::string(words[1])}] = *answer;
  }
  return kept;
}

KeptPermissions KeptPermissions::load(const std::filesystem::path& file, std::vector<std::string>* problems) {
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(file.c_str(), &contents, &length, &error)) {
    // A missing file is the normal state before the first save, so only other read errors are
    // reported; either way the result is empty.
    if (problems && !g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT)) problems->push_back(error->message);
    g_error_free(error);
    return {};
  }
  KeptPermissions kept = parse(std::string_view(contents, length), problems);
  g_free(contents);
  return kept;
}

std::string KeptPermissions::text() const {
  std::ostringstream out;
  // The leading "#" makes the parser skip this line, so headers do not pile up over repeated
  // saves.
  out << "# Permissions decided for sites: <kind> <origin> allow|block\n";
  for (const auto& [key, allowed] : decisions_)
    out << permission_kind_name(key.first) << ' ' << key.second << ' ' << (allowed ? "allow" : "block") << '\n';
  for (const std::string& line : unread_) out << line << '\n';
  return out.str();
}

bool KeptPermissions::save(const std::filesystem::path& file, std::string* error) const {
  std::error_code code;
  // The error code keeps this call from throwing; if the directory could not be made, the write
  // below fails and reports it.
  std::filesystem::create_directories(file.parent_path(), code);
  const std::string contents = text();
  GError* failure = nullptr;
  if (g_file_set_contents(file.c_str(), contents.data(), gssize(contents.size()), &failure)) return true;
  if (error) *error = failure->message;
  g_error_free(failure);
  return false;
}

// None means undecided, which callers must keep apart from false, a stored block.
std::optional<bool> KeptPermissions::find(PermissionKind kind, const std::string& origin) const {
  auto found = decisions_.find({kind, origin});
  if (found == decisions_.end()) return std::nullopt;
  return found->second;
}

void KeptPermissions::keep(PermissionKind kind, const std::string& origin, bool allowed) {
  decisions_[{kind, origin}] = allowed;
}

NotificationDecisions KeptPermissions::notifications() const {
  NotificationDecisions result;
  for (const auto& [key, allowed] : decisions_) {
    if (key.first != PermissionKind::Notifications) continue;
    (allowed ? result.allowed : result.denied).push_back(key.second);
  }
  return result;
}

}  // namespace corvel
