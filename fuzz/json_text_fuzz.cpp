// The reader of the JSON every call carries: its fast reader and the library's must agree. Where
// the fast one gives a value, the library's must give the same, and accept the text.
#include <cstdlib>
#include <string_view>

#include "engine/json/json_text.h"
#include "engine/json/quick_json.h"
#include "fuzz/same_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<nlohmann::json> quick = corvel::quick_parse_json(text);
  if (quick.has_value() != corvel::quick_accept_json(text)) std::abort();
  if (!quick) return 0;
  nlohmann::json general;
  try {
    general = corvel::parse_json_text_generally(text);
  } catch (const nlohmann::json::exception&) {
    std::abort();
  }
  if (!corvel_fuzz::same_json(*quick, general)) std::abort();
  if (!nlohmann::json::accept(text)) std::abort();
  return 0;
}
