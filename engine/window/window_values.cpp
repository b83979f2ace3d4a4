/*
 * Turns JSON from a page into the runtime's window types, and positions, sizes and monitors back
 * into JSON. Each reader returns a value or the first failure it meets, handing a nested reader's
 * error up unchanged. Values with a unit pass one tag check first, which decides whether their
 * numbers are read as 32-bit integers or as doubles; named values are looked up in tables.
 * Repeated keys are searched for in the raw text by a separate streaming pass that builds no JSON
 * value. Nothing is kept between calls.
 */
#include "engine/window/window_values.h"

#include <algorithm>
#include <cmath>

#include <array>
#include <set>
#include <vector>
#include <string>
#include <string_view>

namespace corvel::window_values {

namespace {
using namespace json_read;

constexpr std::array<std::string_view, 2> kUnits{"Physical", "Logical"};

// The unit key and its value of a {"Physical": ...} / {"Logical": ...} object.
struct Tagged {
  // Picks both the number reader and the unit of the result.
  bool physical;
  // Points into the JSON given to tagged(), so it is valid only while that value lives unchanged.
  const json* value;
};

// Exactly one member is required: {} fails as a map with 0 entries, and an object holding both
// units as a map with 2. Keys are compared in exact case, so "physical" is an unknown variant.
Read<Tagged> tagged(const json& v, std::string_view type) {
  if (!v.is_object()) return fail(invalid_type(v, "enum " + std::string(type)));
  if (v.size() != 1) {
    return fail("invalid value: map with " + std::to_string(v.size()) + " entries, expected enum " +
                std::string(type) + " as a map with exactly one key, " + name_list(kUnits));
  }
  // The size check above makes begin() a real member, and the only one.
  auto entry = v.begin();
  const std::string& key = entry.key();
  if (key == "Physical") return Tagged{true, &entry.value()};
  if (key == "Logical") return Tagged{false, &entry.value()};
  return fail("unknown variant `" + printable(key) + "`, expected `Physical` or `Logical`");
}

// Two numbers of a record read by `Number` and widened to double.
template <auto Number>
Read<std::array<double, 2>> pair_of(const json& v, std::string_view record, std::string_view first,
                                    std::string_view second) {
  auto fields = record_fields(v, record, {first, second});
  if (!fields) return fail(std::move(fields).error());
  // The first field is checked before the second, so when both are bad the error is the first
  // one's.
  auto a = Number((*fields)[0]);
  if (!a) return fail(std::move(a).error());
  auto b = Number((*fields)[1]);
  if (!b) return fail(std::move(b).error());
  // A double holds every 32-bit integer exactly, so widening loses nothing: 4294967295 stays
  // 4294967295.
  return std::array<double, 2>{static_cast<double>(*a), static_cast<double>(*b)};
}

constexpr std::array<Named<ProgressBarState::Status>, 5> kProgressStatuses{{
    {"none", ProgressBarState::Status::None},
    {"normal", ProgressBarState::Status::Normal},
    {"indeterminate", ProgressBarState::Status::Indeterminate},
    {"paused", ProgressBarState::Status::Paused},
    {"error", ProgressBarState::Status::Error},
}};

constexpr std::array<Named<ResizeDirection>, 8> kResizeDirections{{
    {"East", ResizeDirection::East},
    {"North", ResizeDirection::North},
    {"NorthEast", ResizeDirection::NorthEast},
    {"NorthWest", ResizeDirection::NorthWest},
    {"South", ResizeDirection::South},
    {"SouthEast", ResizeDirection::SouthEast},
    {"SouthWest", ResizeDirection::SouthWest},
    {"West", ResizeDirection::West},
}};

constexpr std::array<Named<UserAttentionType>, 2> kAttentionTypes{{
    {"Critical", UserAttentionType::Critical},
    {"Informational", UserAttentionType::Informational},
}};

// In code order: the position of a name is its cursor's code.
constexpr std::array<std::string_view, 35> kCursorNames{
    "default",    "crosshair", "hand",     "arrow",      "move",       "text",       "wait",
    "help",       "progress",  "notallowed", "contextmenu", "cell",     "verticaltext", "alias",
    "copy",       "nodrop",    "grab",     "grabbing",   "allscroll",  "zoomin",     "zoomout",
    "eresize",    "nresize",   "neresize", "nwresize",   "sresize",    "seresize",   "swresize",
    "wresize",    "ewresize",  "nsresize", "neswresize", "nwseresize", "colresize",  "rowresize",
};

// The outer Read tells of failure and the inner optional of absence, so a missing key is a success
// that holds no bound.
Read<std::optional<PixelUnit>> optional_bound(const json& v, std::string_view key) {
  auto member = v.find(std::string(key));
  if (member == v.end()) return std::optional<PixelUnit>();
  return read_optional<read_pixel_unit>(*member);
}

}  // namespace

Read<Position> read_position(const json& v) {
  auto tag = tagged(v, "Position");
  if (!tag) return fail(std::move(tag).error());
  // Both branches widen to two doubles, so the unit must travel in the result: {"Physical": {"x":
  // -5, "y": 10}} becomes Physical, -5.0, 10.0.
  auto xy = tag->physical ? pair_of<read_i32>(*tag->value, "PhysicalPosition", "x", "y")
                          : pair_of<read_f64>(*tag->value, "LogicalPosition", "x", "y");
  if (!xy) return fail(std::move(xy).error());
  return Position{tag->physical ? Position::Unit::Physical : Position::Unit::Logical, (*xy)[0], (*xy)[1]};
}

Read<Size> read_size(const json& v) {
  auto tag = tagged(v, "Size");
  if (!tag) return fail(std::move(tag).error());
  // Physical sizes use the unsigned reader where positions use the signed one, because a position
  // may be negative and a pixel count may not.
  auto wh = tag->physical ? pair_of<read_u32>(*tag->value, "PhysicalSize", "width", "height")
                          : pair_of<read_f64>(*tag->value, "LogicalSize", "width", "height");
  if (!wh) return fail(std::move(wh).error());
  return Size{tag->physical ? Size::Unit::Physical : Size::Unit::Logical, (*wh)[0], (*wh)[1]};
}

Read<PixelUnit> read_pixel_unit(const json& v) {
  auto tag = tagged(v, "PixelUnit");
  if (!tag) return fail(std::move(tag).error());
  if (tag->physical) {
    auto n = read_i32(*tag->value);
    if (!n) return fail(std::move(n).error());
    return PixelUnit{PixelUnit::Unit::Physical, static_cast<double>(*n)};
  }
  auto n = read_f64(*tag->value);
  if (!n) return fail(std::move(n).error());
  return PixelUnit{PixelUnit::Unit::Logical, *n};
}

Read<WindowSizeConstraints> read_size_constraints(const json& v) {
  constexpr std::array<std::string_view, 4> keys{"minWidth", "minHeight", "maxWidth", "maxHeight"};
  std::array<std::optional<PixelUnit>, 4> bounds;
  if (v.is_array()) {
    // In the array form a bound is known by its place alone, in the order of `keys`.
    auto fields = record_fields(v, "WindowSizeConstraints", {keys[0], keys[1], keys[2], keys[3]});
    if (!fields) return fail(std::move(fields).error());
    for (size_t i = 0; i < keys.size(); ++i) {
      auto bound = read_optional<read_pixel_unit>((*fields)[i]);
      if (!bound) return fail(std::move(bound).error());
      bounds[i] = *bound;
    }
  } else if (v.is_object()) {
    // Looking up each key by itself lets any of them be absent, and other keys are passed over.
    // {"minWidth": {"Logical": 300}} gives one bound and three empty ones.
    for (size_t i = 0; i < keys.size(); ++i) {
      auto bound = optional_bound(v, keys[i]);
      if (!bound) return fail(std::move(bound).error());
      bounds[i] = *bound;
    }
  } else {
    return fail(invalid_type(v, "struct WindowSizeConstraints"));
  }
  // The index is the only link between a key and its bound, so the order of `keys` must stay that
  // of the struct's members.
  return WindowSizeConstraints{bounds[0], bounds[1], bounds[2], bounds[3]};
}

Read<ProgressBarState> read_progress_bar_state(const json& v) {
  // Both start as JSON null, which stands for "not given" whether a key is missing or explicitly
  // null.
  json status, progress;
  if (v.is_array()) {
    auto fields = record_fields(v, "ProgressBarState", {"status", "progress"});
    if (!fields) return fail(std::move(fields).error());
    status = (*fields)[0];
    progress = (*fields)[1];
  } else if (v.is_object()) {
    status = v.value("status", json());
    progress = v.value("progress", json());
  } else {
    return fail(invalid_type(v, "struct ProgressBarState"));
  }
  // A value not given keeps the default of ProgressBarState: {"progress": 40} sets the progress
  // and leaves the status alone.
  ProgressBarState state;
  if (!status.is_null()) {
    auto read = read_named(status, kProgressStatuses);
    if (!read) return fail(std::move(read).error());
    state.status = *read;
  }
  if (!progress.is_null()) {
    auto read = read_u64(progress);
    if (!read) return fail(std::move(read).error());
    state.progress = *read;
  }
  return state;
}

Read<ResizeDirection> read_resize_direction(const json& v) { return read_named(v, kResizeDirections); }

Read<UserAttentionType> read_user_attention_type(const json& v) {
  auto fields = record_fields(v, "UserAttentionType", {"type"});
  if (!fields) return fail(std::move(fields).error());
  return read_named((*fields)[0], kAttentionTypes);
}

Read<CursorIcon> read_cursor_icon(const json& v) {
  if (!v.is_string()) return fail(invalid_type(v, "a string"));
  // "NotAllowed" becomes "notallowed", found at position 9 and cast to the cursor with code 9.
  // Moving a name in the table therefore changes which cursor it selects.
  const std::string name = lower(v.get<std::string>());
  for (size_t code = 0; code < kCursorNames.size(); ++code) {
    if (kCursorNames[code] == name) return static_cast<CursorIcon>(code);
  }
  // Only a value that is not a string is an error; an unknown name is not.
  return CursorIcon::Default;
}

// Takes the bare record without a unit tag, unlike read_position, and reads doubles, so fractions
// of a pixel survive.
Read<std::pair<double, double>> read_physical_point(const json& v) {
  auto xy = pair_of<read_f64>(v, "PhysicalPosition", "x", "y");
  if (!xy) return fail(std::move(xy).error());
  return std::pair<double, double>((*xy)[0], (*xy)[1]);
}

namespace {

// Follows the keys of every object open at the point of reading; stops at the first repeat.
class RepeatedKeys : public nlohmann::json_sax<json> {
 public:
  // Set at most once, since key() stops the pass right after setting it.
  std::optional<std::string> repeated;

  // Returning true tells the parser to go on. Scalars and arrays hold no keys of their own, so
  // their handlers do nothing more.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    // Each object gets its own set, so a child may reuse its parent's key: {"a": {"a": 1}} passes,
    // while {"a": 1, "a": 2} stops at the second "a".
    open_.emplace_back();
    return true;
  }
  bool key(string_t& key) override {
    // insert().second is false when the key is already in the innermost object's set. The empty
    // test comes first because back() on an empty vector is undefined.
    if (open_.empty() || open_.back().insert(key).second) return true;
    repeated = printable(key);
    return false;
  }
  bool end_object() override {
    // Dropping the set brings the parent's keys back on top and lets the next sibling object use
    // the same names.
    if (!open_.empty()) open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  // Ends the pass on malformed text without recording a key; read_written() then parses the same
  // text and reports failures from there.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // One set for each object still open, the innermost last.
  std::vector<std::set<std::string>> open_;
};

}  // namespace

std::optional<std::string> repeated_key(std::string_view text) {
  RepeatedKeys keys;
  // The parse outcome is not looked at; only a recorded key counts.
  sax_parse_json_text(text, keys);
  return keys.repeated;
}

std::optional<std::string> title_problem(std::string_view title) {
  if (title.find('\0') != std::string_view::npos) return "a window title cannot hold a NUL character";
  // Counts bytes, not characters, so a two-byte UTF-8 letter counts twice. Exactly 65536 bytes
  // pass and 65537 fail.
  if (title.size() > kMaxTitleBytes) {
    return "a window title holds at most " + std::to_string(kMaxTitleBytes) + " bytes, found " +
           std::to_string(title.size());
  }
  return std::nullopt;
}

Read<std::string> read_title(const json& v) {
  auto title = json_read::read_string(v);
  if (!title) return fail(std::move(title).error());
  if (auto problem = title_problem(*title)) return fail("invalid value: " + *problem);
  return std::move(title).value();
}

Read<double> read_zoom_factor(const json& v) {
  auto factor = json_read::read_f64(v);
  if (!factor) return fail(std::move(factor).error());
  // Zero, negative, infinite and NaN factors are refused here, before the clamp could turn 0 or -1
  // into a valid-looking 0.2.
  if (!std::isfinite(*factor) || !(*factor > 0)) {
    return fail("invalid value: a zoom factor is a finite number greater than 0, found " + v.dump());
  }
  // Positive factors out of range are adjusted, not refused: 0.05 becomes 0.2, 50 becomes 10, and
  // 1.5 stays.
  return std::clamp(*factor, 0.2, 10.0);
}

json to_json(PhysicalPosition position) { return json{{"x", position.x}, {"y", position.y}}; }

json to_json(PhysicalSize size) { return json{{"width", size.width}, {"height", size.height}}; }

// A monitor without a name still gets the "name" key, holding null, so the object's shape is the
// same for each monitor.
json to_json(const Monitor& monitor) {
  return json{
      {"name", monitor.name ? json(json_read::printable(*monitor.name)) : json()},
      {"size", to_json(monitor.size)},
      {"position", to_json(monitor.position)},
      {"workArea", {{"position", to_json(monitor.work_area_position)}, {"size", to_json(monitor.work_area_size)}}},
      {"scaleFactor", monitor.scale_factor},
  };
}

}  // namespace corvel::window_values
