#include "engine/json/json_read_as.h"

#include <memory>

namespace corvel::json_read::read_as_detail {

std::string type_name(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // The last component of a plain qualified name; a template's name stays whole.
  if (name.find('<') == std::string::npos) {
    auto colon = name.rfind("::");
    if (colon != std::string::npos) name = name.substr(colon + 2);
  }
  return name;
}

std::string foreign_failure(const json& v, const std::string& type, const std::exception& error) {
  if (const auto* missing = dynamic_cast<const nlohmann::json::out_of_range*>(&error); missing && missing->id == 403) {
    // "key 'name' not found": the one part of the library's text that is the caller's own.
    const std::string text = missing->what();
    auto open = text.find('\'');
    auto close = text.rfind('\'');
    if (open != std::string::npos && close > open) return missing_field(printable(text.substr(open + 1, close - open - 1)));
    return invalid_value(v, type);
  }
  if (dynamic_cast<const nlohmann::json::exception*>(&error)) {
    // A member of the wrong kind inside a record or list, or the value itself of the wrong kind.
    if (v.is_object() || v.is_array()) return invalid_value(v, type);
    return invalid_type(v, type);
  }
  // The application's own conversion refused the value in its own words.
  return printable(error.what());
}

}  // namespace corvel::json_read::read_as_detail
