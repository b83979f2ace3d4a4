#pragma once
// The JSON forms of the values the window commands read and answer: positions, sizes, pixel
// lengths, size bounds, progress, resize directions, attention requests, cursor names, monitors.
// Pure functions of JSON, so page input can be fuzzed without a window.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/json/json_read.h"
#include "engine/json/json_text.h"
#include "runtime/dispatch.h"
#include "runtime/types.h"

namespace corvel::window_values {

using nlohmann::json;
using json_read::Read;

// {"Physical": {x, y} (signed 32-bit)} or {"Logical": {x, y} (numbers)}.
Read<Position> read_position(const json& v);
// {"Physical": {width, height} (unsigned 32-bit)} or {"Logical": {width, height} (numbers)}.
Read<Size> read_size(const json& v);
// {"Physical": signed 32-bit} or {"Logical": number}.
Read<PixelUnit> read_pixel_unit(const json& v);
// Optional `minWidth`, `minHeight`, `maxWidth`, `maxHeight`, each a pixel length or null.
Read<WindowSizeConstraints> read_size_constraints(const json& v);
// Optional `status` ("none", "normal", "indeterminate", "paused", "error") and `progress`.
Read<ProgressBarState> read_progress_bar_state(const json& v);
// "East", "North", ... in exact letter case.
Read<ResizeDirection> read_resize_direction(const json& v);
// {"type": "Critical" | "Informational"}.
Read<UserAttentionType> read_user_attention_type(const json& v);
// Any string, compared in lower case; a name not in the table is the default cursor.
Read<CursorIcon> read_cursor_icon(const json& v);
// {x, y} as numbers, in physical pixels.
Read<std::pair<double, double>> read_physical_point(const json& v);

// A webview's zoom factor: a finite number greater than 0, kept within the factors a page is
// laid out at (0.2 to 10, as the zoom keys go).
Read<double> read_zoom_factor(const json& v);

// What is wrong with a window title a page gave: a NUL, which would cut it short, or more than
// `kMaxTitleBytes` bytes, more than the X server takes in one request. None for a good title.
constexpr size_t kMaxTitleBytes = 64 * 1024;
std::optional<std::string> title_problem(std::string_view title);
// A string that is a good window title.
Read<std::string> read_title(const json& v);

// A key given twice in one object at any depth of a value's text (the first such key), which a
// parsed value no longer shows; none for a text without.
std::optional<std::string> repeated_key(std::string_view text);

// Reads a value from its text as `Reader` reads it parsed, refusing a key given twice at any
// depth with "duplicate field `{key}`".
template <class T, Read<T> (*Reader)(const json&)>
Read<T> read_written(std::string_view text) {
  if (auto key = repeated_key(text)) return fail("duplicate field `" + *key + "`");
  json value;
  try {
    value = parse_json_text(text);
  } catch (const json::exception& e) {
    return fail(std::string(e.what()));
  }
  return Reader(value);
}

json to_json(PhysicalPosition position);
json to_json(PhysicalSize size);
json to_json(const Monitor& monitor);

}  // namespace corvel::window_values
