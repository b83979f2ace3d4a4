// The values the window and webview commands read: positions, sizes, pixel lengths, size bounds,
// progress, resize directions, attention requests, cursor names, points, zoom factors and titles,
// from their parsed value and from their text (where a key given twice is refused).
#include <cmath>
#include <string_view>

#include "engine/window/window_values.h"
#include "fuzz/fuzz_json.h"

namespace values = corvel::window_values;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)values::title_problem(text);
  auto value = corvel_fuzz::page_json(data, size);
  if (!value) return 0;
  (void)values::repeated_key(text);
  if (auto position = values::read_position(*value)) {
    (void)position->to_logical(1.5);
  }
  if (auto sized = values::read_size(*value)) {
    (void)sized->to_logical(1.5);
  }
  (void)values::read_pixel_unit(*value);
  (void)values::read_size_constraints(*value);
  (void)values::read_progress_bar_state(*value);
  (void)values::read_resize_direction(*value);
  (void)values::read_user_attention_type(*value);
  (void)values::read_cursor_icon(*value);
  (void)values::read_physical_point(*value);
  if (auto zoom = values::read_zoom_factor(*value)) {
    if (!(*zoom >= 0.2 && *zoom <= 10)) __builtin_trap();
  }
  if (auto title = values::read_title(*value)) {
    if (values::title_problem(*title)) __builtin_trap();
  }
  // From the text, a value reads as from the parsed value unless a key is given twice.
  auto written = values::read_written<corvel::Size, values::read_size>(text);
  if (written.ok() != values::read_size(*value).ok() && !values::repeated_key(text)) __builtin_trap();
  (void)values::read_written<corvel::Position, values::read_position>(text);
  (void)values::read_written<corvel::WindowSizeConstraints, values::read_size_constraints>(text);
  return 0;
}
