#pragma once
// The JSON forms of the values the window commands read and answer: positions, sizes, pixel
// lengths, size bounds, progress, resize directions, attention requests, cursor names, monitors.
// Pure functions of JSON, so page input can be fuzzed without a window.
#include <nlohmann/json.hpp>

#include "engine/json/json_read.h"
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

json to_json(PhysicalPosition position);
json to_json(PhysicalSize size);
json to_json(const Monitor& monitor);

}  // namespace corvel::window_values
