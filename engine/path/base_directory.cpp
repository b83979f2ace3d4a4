/*
 * Translates directory kinds to and from their variable names and reads them from JSON numbers.
 * The enum's numeric values hold it together: the name table is indexed by them and the range
 * checks rely on their order, so a change to the enum has to be matched here.
 */
#include "engine/path/base_directory.h"

#include <array>
#include <string>

namespace corvel {

namespace {
// Kept in enum order: index i belongs to code i + 1, so "$APPLOG" at index 16 is AppLog, code 17.
constexpr std::array<std::string_view, 23> kVariables = {
    "$AUDIO",     "$CACHE",     "$CONFIG",   "$DATA",         "$LOCALDATA", "$DOCUMENT", "$DOWNLOAD", "$PICTURE",
    "$PUBLIC",    "$VIDEO",     "$RESOURCE", "$TEMP",         "$APPCONFIG", "$APPDATA",  "$APPLOCALDATA",
    "$APPCACHE",  "$APPLOG",    "$DESKTOP",  "$EXE",          "$FONT",      "$HOME",     "$RUNTIME",  "$TEMPLATE",
};
constexpr int kFirst = 1;
constexpr int kLast = 23;
}  // namespace

std::string_view base_directory_variable(BaseDirectory directory) {
  return kVariables[static_cast<size_t>(directory) - kFirst];
}

std::optional<BaseDirectory> base_directory_from_variable(std::string_view variable) {
  for (size_t i = 0; i < kVariables.size(); ++i) {
    if (kVariables[i] == variable) return static_cast<BaseDirectory>(i + kFirst);
  }
  return std::nullopt;
}

bool is_app_directory(BaseDirectory directory) {
  // Relies on the app kinds having consecutive codes, 13 to 17.
  return directory >= BaseDirectory::AppConfig && directory <= BaseDirectory::AppLog;
}

json_read::Read<BaseDirectory> read_base_directory(const nlohmann::json& value) {
  if (!value.is_number_integer()) return fail(json_read::invalid_type(value, "u16"));
  // The full 64-bit value is compared, since narrowing it to int first would let 4294967297 pass
  // as 1.
  bool in_range = value.is_number_unsigned() ? value.get<uint64_t>() >= kFirst && value.get<uint64_t>() <= kLast
                                             : value.get<int64_t>() >= kFirst && value.get<int64_t>() <= kLast;
  if (in_range) return static_cast<BaseDirectory>(value.get<int>());
  std::string text = "invalid value: " + value.dump() + ", expected one of: ";
  for (int code = kFirst; code <= kLast; ++code) text += (code == kFirst ? "" : ", ") + std::to_string(code);
  return fail(std::move(text));
}

}  // namespace corvel
