// Window options JSON (the object scripts send to create windows and webviews), colours and the
// other JSON configuration readers; the options read from their text, member by member.
#include <string_view>

#include "engine/config/window_config.h"
#include "engine/json/json_members.h"
#include "fuzz/fuzz_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)corvel::json_object_members(text);
  auto value = corvel_fuzz::page_json(data, size);
  if (!value) return 0;
  // Only texts that passed the transport's reading reach the text reader.
  auto from_text = corvel::window_config_from_text(text);
  auto from_value = corvel::window_config_from_json(*value);
  // A text without repeated keys reads to the same result either way.
  if (from_text.ok() && from_value.ok() && !(from_text.value() == from_value.value())) __builtin_trap();
  (void)corvel::webview_url_from_json(*value);
  (void)corvel::theme_from_json(*value);
  (void)corvel::title_bar_style_from_json(*value);
  (void)corvel::scroll_bar_style_from_json(*value);
  (void)corvel::background_throttling_policy_from_json(*value);
  (void)corvel::prevent_overflow_config_from_json(*value);
  (void)corvel::logical_position_from_json(*value);
  (void)corvel::color_from_json(*value);
  (void)corvel::window_effect_from_json(*value);
  (void)corvel::window_effect_state_from_json(*value);
  (void)corvel::window_effects_config_from_json(*value);
  (void)corvel::data_store_identifier_from_json(*value);
  if (value->is_string()) (void)corvel::webview_url_from_string(value->get<std::string>());
  return 0;
}
