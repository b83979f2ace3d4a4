/*
 * Turns the JSON options of the dialog commands into checked requests, so a bad field is refused
 * before a dialog is shown. Each reader first takes the object with its permitted fields, then
 * reads those fields one at a time and stops at the first failure, whose text names the problem.
 * Open and save share `chooser`, and message and ask share `message_request`; each reader then
 * adds the rules of its own dialog. Absent optional fields get their defaults here.
 */
#include "engine/plugins/dialog/dialog_options.h"

#include <cctype>

#include "engine/plugins/option_object.h"

namespace corvel::dialog_options {
namespace {

namespace po = plugin_options;
using json_read::Read;
using nlohmann::json;

constexpr size_t kMaxTitle = 1024;
constexpr size_t kMaxMessage = 64 * 1024;
constexpr size_t kMaxFilters = 64;
constexpr size_t kMaxName = 255;

// Returns the failure of a read, else binds its value.
#define READ_OR_FAIL(decl, expr)                          \
  auto decl##_read = (expr);                              \
  if (!decl##_read) return fail(std::move(decl##_read).error()); \
  auto decl = std::move(decl##_read).value()

Read<std::string> filter_pattern(const std::string& pattern) {
  if (pattern.empty()) return fail(std::string("`patterns`: an empty pattern matches no file"));
  if (pattern.find('/') != std::string::npos) {
    return fail("`patterns`: a pattern matches file names, so it holds no \"/\": " + json_read::quoted(pattern));
  }
  return pattern;
}

Read<std::string> mime_type(const std::string& type) {
  const size_t slash = type.find('/');
  auto token = [](std::string_view part) {
    if (part.empty()) return false;
    for (char c : part) {
      // The cast matters for non-ASCII bytes: `isalnum` is undefined for negative values other
      // than EOF, and plain `char` may be signed.
      const bool ok = std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$&-^_.+*").find(c) != std::string_view::npos;
      if (!ok) return false;
    }
    return true;
  };
  if (slash == std::string::npos || !token(std::string_view(type).substr(0, slash)) ||
      !token(std::string_view(type).substr(slash + 1))) {
    return fail("`mimeTypes`: not a MIME type (type/subtype): " + json_read::quoted(type));
  }
  return type;
}

Read<FileFilter> filter(const json& value) {
  if (!value.is_object()) return fail("`filters`: " + json_read::invalid_type(value, "a filter object"));
  READ_OR_FAIL(object, po::object(value, {"name", "patterns", "mimeTypes"}));
  READ_OR_FAIL(name, po::text(*object, "name", kMaxTitle));
  // A missing name and an empty one are refused alike, since the name is what the user sees in the
  // dialog.
  if (!name || name->empty()) return fail(std::string("`filters`: a filter needs a `name` to show"));
  READ_OR_FAIL(patterns, po::texts(*object, "patterns", 64, kMaxName));
  READ_OR_FAIL(types, po::texts(*object, "mimeTypes", 64, kMaxName));
  FileFilter out{*name, {}, {}};
  // Entries keep the page's order and duplicates stay. The first bad pattern fails the whole
  // filter, and with it the whole request, instead of being dropped.
  for (const std::string& pattern : patterns.value_or(std::vector<std::string>{})) {
    READ_OR_FAIL(checked, filter_pattern(pattern));
    out.patterns.push_back(checked);
  }
  for (const std::string& type : types.value_or(std::vector<std::string>{})) {
    READ_OR_FAIL(checked, mime_type(type));
    out.mime_types.push_back(checked);
  }
  // An empty list counts the same as a missing one, so {name: "Text", patterns: []} without MIME
  // types is refused.
  if (out.patterns.empty() && out.mime_types.empty()) {
    return fail("`filters`: the filter " + json_read::quoted(out.name) + " has no `patterns` and no `mimeTypes`");
  }
  return out;
}

Read<std::vector<FileFilter>> filters(const json& object) {
  auto found = object.find("filters");
  // Missing and null both mean no filters, which is not an error; any other value that is not a
  // list is.
  if (found == object.end() || found->is_null()) return std::vector<FileFilter>{};
  if (!found->is_array()) return fail("`filters`: " + json_read::invalid_type(*found, "a list of filters"));
  if (found->size() > kMaxFilters) return fail("`filters`: more than " + std::to_string(kMaxFilters) + " filters");
  std::vector<FileFilter> out;
  for (const json& item : *found) {
    READ_OR_FAIL(one, filter(item));
    out.push_back(std::move(one));
  }
  return out;
}

// What open and save share.
Read<FileDialogRequest> chooser(const json& object, FileDialogRequest::Kind kind) {
  FileDialogRequest request;
  request.kind = kind;
  READ_OR_FAIL(title, po::text(object, "title", kMaxTitle));
  READ_OR_FAIL(folder, po::absolute_path(object, "folder"));
  READ_OR_FAIL(list, filters(object));
  request.title = title.value_or("");
  // Stays unset when the page names no folder, unlike the title, which falls back to empty text.
  request.folder = folder;
  request.filters = std::move(list);
  return request;
}

Read<MessageRequest> message_request(const json& object) {
  MessageRequest request;
  READ_OR_FAIL(message, po::text(object, "message", kMaxMessage));
  // Only a missing message is refused here; an empty one goes through.
  if (!message) return fail(json_read::missing_field("message"));
  READ_OR_FAIL(title, po::text(object, "title", kMaxTitle));
  READ_OR_FAIL(kind, po::text(object, "kind", 16));
  request.message = *message;
  request.title = title.value_or("");
  // Without a `kind` the level is "info", which matches neither branch below and leaves the
  // request's initial level in place. Any other word is an error, not a silent fallback.
  const std::string level = kind.value_or("info");
  if (level == "warning") {
    request.level = MessageRequest::Level::warning;
  } else if (level == "error") {
    request.level = MessageRequest::Level::error;
  } else if (level != "info") {
    return fail("`kind`: " + json_read::unknown_variant(level, std::initializer_list<std::string_view>{"info", "warning", "error"}));
  }
  return request;
}

}  // namespace

Read<FileDialogRequest> read_open(const json& value) {
  READ_OR_FAIL(object, po::object(value, {"title", "folder", "filters", "multiple", "directory"}));
  READ_OR_FAIL(directory, po::flag(*object, "directory"));
  READ_OR_FAIL(multiple, po::flag(*object, "multiple"));
  // The kind is settled before the shared fields are read because the filter rule below depends on
  // it.
  const auto kind = directory.value_or(false) ? FileDialogRequest::Kind::folder : FileDialogRequest::Kind::open;
  READ_OR_FAIL(request, chooser(*object, kind));
  // An empty `filters` list is accepted for folders. The filters have been parsed by now, so a
  // malformed one is reported before this rule is.
  if (kind == FileDialogRequest::Kind::folder && !request.filters.empty()) {
    return fail(std::string("`filters`: a folder dialog shows folders only, so it takes no filters"));
  }
  request.multiple = multiple.value_or(false);
  return request;
}

Read<FileDialogRequest> read_save(const json& value) {
  READ_OR_FAIL(object, po::object(value, {"title", "folder", "filters", "suggestedName", "confirmOverwrite"}));
  READ_OR_FAIL(request, chooser(*object, FileDialogRequest::Kind::save));
  READ_OR_FAIL(name, po::text(*object, "suggestedName", kMaxName));
  READ_OR_FAIL(confirm, po::flag(*object, "confirmOverwrite"));
  // No name at all is fine; a given one must be a single path component. "notes.txt" passes, while
  // "", "a/b", "." and ".." are refused, so the suggestion cannot point to another folder.
  if (name && (name->empty() || name->find('/') != std::string::npos || *name == "." || *name == "..")) {
    return fail("`suggestedName`: a file name, without \"/\": " + json_read::quoted(*name));
  }
  request.file_name = name;
  // Overwriting is confirmed unless the page explicitly passes false.
  request.confirm_overwrite = confirm.value_or(true);
  return request;
}

Read<MessageRequest> read_message(const json& value) {
  READ_OR_FAIL(object, po::object(value, {"message", "title", "kind"}));
  return message_request(*object);
}

Read<MessageRequest> read_ask(const json& value) {
  READ_OR_FAIL(object, po::object(value, {"message", "title", "kind", "buttons"}));
  READ_OR_FAIL(request, message_request(*object));
  READ_OR_FAIL(buttons, po::texts(*object, "buttons", 2, kMaxTitle));
  // One button is as wrong as none: the answer is picked from this list by index, so both entries
  // must be there.
  if (!buttons || buttons->size() != 2) return fail(std::string("`buttons`: a question has two buttons, each with its text"));
  // The page is told the text of the pressed button, not its position, so ["OK", "OK"] would give
  // the same answer for either choice.
  if ((*buttons)[0].empty() || (*buttons)[1].empty() || (*buttons)[0] == (*buttons)[1]) {
    return fail(std::string("`buttons`: the two buttons need texts of their own, so the answer says which"));
  }
  request.buttons = std::move(*buttons);
  return request;
}

}  // namespace corvel::dialog_options
