/*
 * Reads typed members out of a JSON object and reports the first problem as an error value.
 * Callers pass the raw value through `object` first, which rejects unknown keys, then read members
 * from the result by key. The readers keep three outcomes apart: a failure, an empty optional for
 * a missing or null member, and a value.
 */
#include "engine/plugins/option_object.h"

namespace corvel::plugin_options {
namespace {

std::string at(std::string_view key) { return "`" + std::string(key) + "`: "; }

// The limit is inclusive and counts bytes, not characters: "é" in UTF-8 takes two. The type test
// must come first, because get_ref throws on a value that is not a string.
Read<std::string> bounded(const json& value, std::string_view key, size_t max_bytes) {
  if (!value.is_string()) return fail(at(key) + json_read::invalid_type(value, "a string"));
  const auto& text = value.get_ref<const std::string&>();
  if (text.size() > max_bytes) {
    return fail(at(key) + "longer than " + std::to_string(max_bytes) + " bytes");
  }
  if (text.find('\0') != std::string::npos) return fail(at(key) + "holds a NUL character");
  return text;
}

// Points into `object`, so the result is valid only while that object lives unchanged.
const json* member(const json& object, std::string_view key) {
  auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

}  // namespace

Read<const json*> object(const json& value, std::initializer_list<std::string_view> known) {
  // Static because its address is returned; for other input the result points at the caller's
  // `value`, which must outlive it.
  static const json empty = json::object();
  if (value.is_null()) return &empty;
  if (!value.is_object()) return fail(json_read::invalid_type(value, "an options object"));
  for (const auto& [key, item] : value.items()) {
    bool is_known = false;
    for (std::string_view name : known) is_known = is_known || key == name;
    if (!is_known) return fail(json_read::unknown_field(key, known));
  }
  return &value;
}

Read<std::optional<std::string>> text(const json& object, std::string_view key, size_t max_bytes) {
  const json* value = member(object, key);
  if (!value) return std::optional<std::string>();
  auto read = bounded(*value, key, max_bytes);
  if (!read) return fail(std::move(read).error());
  return std::optional<std::string>(std::move(read).value());
}

Read<std::optional<bool>> flag(const json& object, std::string_view key) {
  const json* value = member(object, key);
  if (!value) return std::optional<bool>();
  if (!value->is_boolean()) return fail(at(key) + json_read::invalid_type(*value, "a boolean"));
  return std::optional<bool>(value->get<bool>());
}

Read<std::optional<std::vector<std::string>>> texts(const json& object, std::string_view key, size_t max_items,
                                                    size_t max_bytes) {
  const json* value = member(object, key);
  if (!value) return std::optional<std::vector<std::string>>();
  if (!value->is_array()) return fail(at(key) + json_read::invalid_type(*value, "a list of strings"));
  // The count is checked before an item is copied.
  if (value->size() > max_items) return fail(at(key) + "more than " + std::to_string(max_items) + " items");
  std::vector<std::string> out;
  for (const json& item : *value) {
    // A null item fails here as a non-string, unlike a null member, which counts as absent. One
    // bad item refuses the whole list.
    auto read = bounded(item, key, max_bytes);
    if (!read) return fail(std::move(read).error());
    out.push_back(std::move(read).value());
  }
  return std::optional<std::vector<std::string>>(std::move(out));
}

Read<std::optional<std::string>> absolute_path(const json& object, std::string_view key) {
  auto path = text(object, key, 4096);
  if (!path || !path.value()) return path;
  // An empty string is refused rather than taken as absent, and testing it first keeps front()
  // valid.
  if (path.value()->empty() || path.value()->front() != '/') {
    return fail(at(key) + "not an absolute path: " + json_read::quoted(**path));
  }
  return path;
}

}  // namespace corvel::plugin_options
