/*
 * Reads window settings from JSON into WindowConfig and builds a JSON Schema from the same key
 * table. Small readers each turn one JSON value into a typed value or an error text, and
 * window_fields() ties every accepted key to a reader and its schema. The parsed-value path and
 * the raw-text path both send their members through read_window_member(), which looks up the key,
 * rejects repeats and fills the config. The public JSON readers at the end pass results through
 * to_engine(), which changes error texts into engine errors. The lookup tables are built once, on
 * first use.
 */
#include "engine/config/window_config.h"
#include "engine/json/json_members.h"
#include "engine/json/json_read.h"
#include "engine/json/json_text.h"

#include <glib.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/url/url.h"

namespace corvel {
namespace {

using nlohmann::json;

// Readers report plain texts; the public functions wrap them as `Json` errors.
using namespace json_read;

// Takes the result by value so that the error text or the value can be moved out instead of
// copied.
template <class T>
EngineResult<T> to_engine(Read<T> read) {
  if (!read) return fail(Error::json(std::move(read).error()));
  return std::move(read).value();
}

// ---- named values ----------------------------------------------------------------------------

constexpr std::array<Named<ScrollBarStyle>, 2> kScrollBarStyles{{
    {"default", ScrollBarStyle::Default},
    {"fluentOverlay", ScrollBarStyle::FluentOverlay},
}};

// Like the other name tables, this one feeds both its reader and enum_schema(), so a name added
// here is accepted and described to editors in one step.
constexpr std::array<Named<BackgroundThrottlingPolicy>, 3> kThrottlingPolicies{{
    {"disabled", BackgroundThrottlingPolicy::Disabled},
    {"suspend", BackgroundThrottlingPolicy::Suspend},
    {"throttle", BackgroundThrottlingPolicy::Throttle},
}};

constexpr std::array<Named<WindowEffectState>, 3> kEffectStates{{
    {"followsWindowActiveState", WindowEffectState::FollowsWindowActiveState},
    {"active", WindowEffectState::Active},
    {"inactive", WindowEffectState::Inactive},
}};

// The array size has to follow the number of rows; more rows than 29 do not compile.
constexpr std::array<Named<WindowEffect>, 29> kEffects{{
    {"appearanceBased", WindowEffect::AppearanceBased},
    {"light", WindowEffect::Light},
    {"dark", WindowEffect::Dark},
    {"mediumLight", WindowEffect::MediumLight},
    {"ultraDark", WindowEffect::UltraDark},
    {"titlebar", WindowEffect::Titlebar},
    {"selection", WindowEffect::Selection},
    {"menu", WindowEffect::Menu},
    {"popover", WindowEffect::Popover},
    {"sidebar", WindowEffect::Sidebar},
    {"headerView", WindowEffect::HeaderView},
    {"sheet", WindowEffect::Sheet},
    {"windowBackground", WindowEffect::WindowBackground},
    {"hudWindow", WindowEffect::HudWindow},
    {"fullScreenUI", WindowEffect::FullScreenUI},
    {"tooltip", WindowEffect::Tooltip},
    {"contentBackground", WindowEffect::ContentBackground},
    {"underWindowBackground", WindowEffect::UnderWindowBackground},
    {"underPageBackground", WindowEffect::UnderPageBackground},
    {"liquidGlassRegular", WindowEffect::LiquidGlassRegular},
    {"liquidGlassClear", WindowEffect::LiquidGlassClear},
    {"mica", WindowEffect::Mica},
    {"micaDark", WindowEffect::MicaDark},
    {"micaLight", WindowEffect::MicaLight},
    {"tabbed", WindowEffect::Tabbed},
    {"tabbedDark", WindowEffect::TabbedDark},
    {"tabbedLight", WindowEffect::TabbedLight},
    {"blur", WindowEffect::Blur},
    {"acrylic", WindowEffect::Acrylic},
}};

// These wrappers give each table lookup a function name of its own. read_optional<> and SchemaOf<>
// take the reader as a template argument, so a call with a table could not be passed to them.
Read<ScrollBarStyle> read_scroll_bar_style(const json& v) { return read_named(v, kScrollBarStyles); }
Read<BackgroundThrottlingPolicy> read_throttling(const json& v) { return read_named(v, kThrottlingPolicies); }
Read<WindowEffectState> read_effect_state(const json& v) { return read_named(v, kEffectStates); }
Read<WindowEffect> read_effect(const json& v) { return read_named(v, kEffects); }

// Only a value that is not a string fails. Any text other than "dark", compared after lower(),
// means Light, so "blue" is accepted and reads as Light.
Read<Theme> read_theme(const json& v) {
  if (!v.is_string()) return fail(invalid_type(v, "a theme name"));
  return lower(v.get<std::string>()) == "dark" ? Theme::Dark : Theme::Light;
}

// As with themes, an unknown name is no error: it falls through to Visible.
Read<TitleBarStyle> read_title_bar_style(const json& v) {
  if (!v.is_string()) return fail(invalid_type(v, "a title bar style"));
  const std::string style = lower(v.get<std::string>());
  if (style == "transparent") return TitleBarStyle::Transparent;
  if (style == "overlay") return TitleBarStyle::Overlay;
  return TitleBarStyle::Visible;
}

// ---- URLs ------------------------------------------------------------------------------------

Read<WebviewUrl> read_webview_url(const json& v) {
  if (!v.is_string()) return fail(std::string("data did not match any variant of untagged enum WebviewUrlDeserializer"));
  // The engine error is flattened to its text here, because readers carry plain texts. Through
  // webview_url_from_json() a bad URL therefore arrives as a `Json` error, while
  // webview_url_from_string() itself reports `InvalidWebviewUrl`.
  auto url = webview_url_from_string(v.get<std::string>());
  if (!url) return fail(url.error().to_string());
  return std::move(*url);
}

// Parsing serves only as a check. The text is returned as it was written, not in the normalised
// form that webview_url_from_string() stores.
Read<std::string> read_absolute_url(const json& v) {
  auto text = read_string(v);
  if (!text) return text;
  if (!parse_url(*text)) return fail(invalid_value(v, "an absolute URL"));
  return text;
}

Read<std::filesystem::path> read_path(const json& v) {
  if (!v.is_string()) return fail(invalid_type(v, "a path string"));
  return std::filesystem::path(v.get<std::string>());
}

// ---- records ---------------------------------------------------------------------------------

Read<LogicalPosition> read_logical_position(const json& v) {
  // Both forms are first reduced to these two values, so the number checks below exist once. [3,
  // 4] and {"x": 3, "y": 4} give the same position.
  json x, y;
  if (v.is_array()) {
    // The array form must have exactly two elements, and each direction has its own error text.
    if (v.size() < 2) return fail(short_array(v.size(), "LogicalPosition", 2));
    if (v.size() > 2) return fail(long_array(v.size()));
    x = v[0];
    y = v[1];
  } else if (v.is_object()) {
    // When both keys are absent, "x" is the one reported. Keys other than these two are ignored in
    // this record, unlike in the overflow and effects records.
    if (!v.contains("x")) return fail(missing_field("x"));
    if (!v.contains("y")) return fail(missing_field("y"));
    x = v.at("x");
    y = v.at("y");
  } else {
    return fail(invalid_type(v, "struct LogicalPosition"));
  }
  auto rx = read_f64(x);
  if (!rx) return fail(rx.error());
  auto ry = read_f64(y);
  if (!ry) return fail(ry.error());
  return LogicalPosition{*rx, *ry};
}

// Shared by the failures of read_prevent_overflow() that mean neither the boolean nor the margin
// form fits.
const char* const kNoPreventOverflow = "data did not match any variant of untagged enum PreventOverflowConfig";

// Accepts a boolean, which becomes Enable, or an object with both margins. The result thus always
// holds one of the two alternatives, and false is kept as Enable{false} and not turned into an
// absent setting.
Read<PreventOverflowConfig> read_prevent_overflow(const json& v) {
  if (v.is_boolean()) return PreventOverflowConfig{PreventOverflowConfig::Enable{v.get<bool>()}};
  if (!v.is_object()) return fail(std::string(kNoPreventOverflow));
  constexpr std::array<std::string_view, 2> fields{"width", "height"};
  // Runs before the test for missing members, so {"widht": 10} is answered with the name of the
  // unknown key and not with the general message.
  for (const auto& [key, _] : v.items()) {
    if (key != "width" && key != "height") return fail(unknown_field(key, fields));
  }
  if (!v.contains("width") || !v.contains("height")) return fail(std::string(kNoPreventOverflow));
  auto width = as_u32(v.at("width"));
  auto height = as_u32(v.at("height"));
  // A margin that as_u32() does not accept gives the general message, without saying which of the
  // two was wrong.
  if (!width || !height) return fail(std::string(kNoPreventOverflow));
  return PreventOverflowConfig{PreventOverflowMargin{*width, *height}};
}

// Pairs of hex digits; a pair may start with "+".
std::optional<uint8_t> hex_pair(char first, char second) {
  // g_ascii_xdigit_value() returns -1 for a character that is not a hex digit and does not depend
  // on the locale.
  auto digit = [](char c) -> int { return g_ascii_xdigit_value(c); };
  // A leading "+" counts as a zero high digit, so "+f" is 15. In second place it is not a digit
  // and the pair fails.
  int high = first == '+' ? 0 : digit(first);
  int low = digit(second);
  if (high < 0 || low < 0) return std::nullopt;
  // The largest pair, "ff", gives 15 * 16 + 15 = 255, so the cast loses nothing.
  return static_cast<uint8_t>(high * 16 + low);
}

// Brings every accepted length to eight digits and then reads four pairs. For " #1af " the blanks
// and the "#" go, "1af" becomes "11aaff", the added "ff" makes the colour opaque, and the channels
// are 17, 170, 255 and 255.
Read<Color> read_hex_color(const std::string& original) {
  std::string_view text = original;
  constexpr std::string_view space = " \t\n\r\f\v";
  const size_t start = text.find_first_not_of(space);
  text = start == std::string_view::npos ? std::string_view() : text.substr(start);
  // For a blank text find_last_not_of() returns npos, and npos + 1 wraps to 0, so the result is an
  // empty view. It then fails the length test below.
  text = text.substr(0, text.find_last_not_of(space) + 1);
  // Removes one "#" at most; a second one stays in the text and counts towards its length.
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);

  std::string digits;
  if (text.size() == 3) {
    // Short form: each digit is doubled, so "f" stands for "ff".
    for (char c : text) digits += std::string(2, c);
  } else if (text.size() == 6 || text.size() == 8) {
    digits = text;
  } else {
    return fail(std::string(
        "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or #ffffffff"));
  }
  // Only the forms without alpha have six digits at this point; eight-digit input keeps its own
  // alpha.
  if (digits.size() == 6) digits += "ff";

  std::array<uint8_t, 4> channels{};
  // `digits` has exactly eight characters here, so the highest index used is 2 * 3 + 1 = 7.
  for (size_t i = 0; i < 4; ++i) {
    auto channel = hex_pair(digits[2 * i], digits[2 * i + 1]);
    if (!channel) return fail("invalid hexadecimal digit in colour " + quoted(original));
    channels[i] = *channel;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

// Channels of an array or object form, each 0-255.
std::optional<Color> color_channels(const json& r, const json& g, const json& b, const json& a) {
  // All four channels are tested before the results are dereferenced below. One bad channel
  // discards the whole colour.
  auto ok = [](const json& c) { return read_u8(c).ok(); };
  if (!ok(r) || !ok(g) || !ok(b) || !ok(a)) return std::nullopt;
  return Color{*read_u8(r), *read_u8(g), *read_u8(b), *read_u8(a)};
}

// Strings are settled at once, with the error texts of read_hex_color(). The other forms share one
// general error, whether the shape is wrong or a channel is out of range.
Read<Color> read_color(const json& v) {
  if (v.is_string()) return read_hex_color(v.get<std::string>());
  std::optional<Color> color;
  // Three elements mean no alpha was given, so it is filled in as 255, fully opaque.
  if (v.is_array() && v.size() == 3) color = color_channels(v[0], v[1], v[2], json(255));
  if (v.is_array() && v.size() == 4) color = color_channels(v[0], v[1], v[2], v[3]);
  // The object form has no default for alpha: all four keys must be present. Further keys are
  // ignored.
  if (v.is_object() && v.contains("red") && v.contains("green") && v.contains("blue") && v.contains("alpha")) {
    color = color_channels(v.at("red"), v.at("green"), v.at("blue"), v.at("alpha"));
  }
  if (!color) return fail(std::string("data did not match any variant of untagged enum InnerColor"));
  return *color;
}

// Stops at the first bad entry and returns its error, dropping the effects read so far. Order and
// duplicates are kept, and an empty array gives an empty list.
Read<std::vector<WindowEffect>> read_effect_list(const json& v) {
  if (!v.is_array()) return fail(invalid_type(v, "a list of window effects"));
  std::vector<WindowEffect> effects;
  for (const auto& item : v) {
    auto effect = read_effect(item);
    if (!effect) return fail(effect.error());
    effects.push_back(*effect);
  }
  return effects;
}

// Stores a reader's result in a member and leaves the member untouched on failure. The two types
// may differ, as when a plain value goes into an optional member. Window fields and window effects
// both use it, so that each read yields the same Read<void>.
template <class T, class R>
Read<void> assign(T& member, R read) {
  if (!read) return fail(std::move(read).error());
  member = std::move(read).value();
  return {};
}

// `interactive` may be left out in both forms.
Read<WindowEffectsConfig> read_window_effects(const json& v) {
  // This is the order of the array form as well as the list shown for an unknown key.
  constexpr std::array<std::string_view, 5> fields{"effects", "state", "radius", "color", "interactive"};
  // A json without a value is null, which read_optional turns into an absent member. `interactive`
  // is not optional in the result, so it starts as false.
  json effects, state, radius, color, interactive = false;
  if (v.is_array()) {
    // Four elements are enough because only the fifth, `interactive`, may be missing. [["blur"],
    // null, null, null] is the shortest array form with an effect in it.
    if (v.size() < 4) return fail(short_array(v.size(), "WindowEffectsConfig", 5));
    if (v.size() > 5) return fail(long_array(v.size()));
    effects = v[0];
    state = v[1];
    radius = v[2];
    color = v[3];
    if (v.size() == 5) interactive = v[4];
  } else if (v.is_object()) {
    for (const auto& [key, _] : v.items()) {
      // Unknown keys are reported before a missing "effects".
      if (std::find(fields.begin(), fields.end(), key) == fields.end()) return fail(unknown_field(key, fields));
    }
    if (!v.contains("effects")) return fail(missing_field("effects"));
    effects = v.at("effects");
    // value() returns the given default when the key is absent, so an absent key and an explicit
    // null look the same from here on.
    state = v.value("state", json());
    radius = v.value("radius", json());
    color = v.value("color", json());
    interactive = v.value("interactive", json(false));
  } else {
    return fail(invalid_type(v, "struct WindowEffectsConfig"));
  }
  WindowEffectsConfig config;
  // The braced list is evaluated completely, left to right, before the loop starts, so all five
  // members are read even if the first one fails. The loop then reports the first failure in
  // member order. `config` is local, so a partly filled one is never returned.
  for (auto read : {assign(config.effects, read_effect_list(effects)),
                    assign(config.state, read_optional<read_effect_state>(state)),
                    assign(config.radius, read_optional<read_f64>(radius)),
                    assign(config.color, read_optional<read_color>(color)),
                    assign(config.interactive, read_bool(interactive))}) {
    if (!read) return fail(read.error());
  }
  return config;
}

Read<std::array<uint8_t, 16>> read_data_store_identifier(const json& v) {
  if (!v.is_array()) return fail(invalid_type(v, "an array of 16 bytes"));
  // The length has to be exactly 16; a shorter array is not padded. The elements are then checked
  // one by one, and the first bad one gives the error.
  if (v.size() != 16) return fail("invalid length " + std::to_string(v.size()) + ", expected an array of length 16");
  std::array<uint8_t, 16> id{};
  for (size_t i = 0; i < 16; ++i) {
    auto byte = read_u8(v[i]);
    if (!byte) return fail(byte.error());
    id[i] = *byte;
  }
  return id;
}

// ---- schemas ---------------------------------------------------------------------------------
// The JSON Schema of what each reader accepts, so that the key table below also describes the
// object form to editors.

template <auto Reader>
struct SchemaOf;

// Variadic because the braced JSON contains commas, which the preprocessor would otherwise take as
// argument separators. The primary template has no definition, so a reader used in the key table
// without such a line does not compile.
#define CORVEL_SCHEMA(reader, ...) \
  template <>                      \
  struct SchemaOf<reader> {        \
    static json get() { return __VA_ARGS__; } \
  };

// Lists the names straight from the reader's table, in table order, so the two cannot drift apart.
template <class E, size_t N>
json enum_schema(const std::array<Named<E>, N>& table) {
  json names = json::array();
  for (const auto& entry : table) names.push_back(entry.name);
  return {{"type", "string"}, {"enum", names}};
}

// Mirrors the three forms of read_color(): a string of 3, 6 or 8 digits with optional blanks and
// "#", an array of three or four channels, and an object with all four. When a form changes in the
// reader, it has to be changed here by hand.
json color_schema() {
  const json channel = {{"type", "integer"}, {"minimum", 0}, {"maximum", 255}};
  return {{"anyOf",
           {{{"type", "string"}, {"pattern", "^\\s*#?([0-9a-fA-F+]{3}|[0-9a-fA-F+]{6}|[0-9a-fA-F+]{8})\\s*$"}},
            {{"type", "array"}, {"items", channel}, {"minItems", 3}, {"maxItems", 4}},
            {{"type", "object"},
             {"properties", {{"red", channel}, {"green", channel}, {"blue", channel}, {"alpha", channel}}},
             {"required", {"red", "green", "blue", "alpha"}}}}}};
}

// One line for each reader named in the key table. Readers for nested values, such as a single
// effect, need none, because the schema of their record includes them.
CORVEL_SCHEMA(read_bool, {{"type", "boolean"}})
CORVEL_SCHEMA(read_f64, {{"type", "number"}})
CORVEL_SCHEMA(read_string, {{"type", "string"}})
CORVEL_SCHEMA(read_webview_url, {{"type", "string"}})
CORVEL_SCHEMA(read_absolute_url, {{"type", "string"}, {"format", "uri"}})
CORVEL_SCHEMA(read_path, {{"type", "string"}})
CORVEL_SCHEMA(read_theme, {{"type", "string"}, {"examples", {"light", "dark"}}})
CORVEL_SCHEMA(read_title_bar_style, {{"type", "string"}, {"examples", {"visible", "transparent", "overlay"}}})
CORVEL_SCHEMA(read_scroll_bar_style, enum_schema(kScrollBarStyles))
CORVEL_SCHEMA(read_throttling, enum_schema(kThrottlingPolicies))
CORVEL_SCHEMA(read_color, color_schema())
// Records also read from arrays of their members in order.
CORVEL_SCHEMA(read_logical_position,
              {{"anyOf",
                {{{"type", "object"},
                  {"properties", {{"x", {{"type", "number"}}}, {"y", {{"type", "number"}}}}},
                  {"required", {"x", "y"}}},
                 {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 2}, {"maxItems", 2}}}}})
CORVEL_SCHEMA(read_prevent_overflow,
              {{"anyOf",
                {{{"type", "boolean"}},
                 {{"type", "object"},
                  {"properties", {{"width", {{"type", "integer"}, {"minimum", 0}, {"maximum", UINT32_MAX}}},
                                  {"height", {{"type", "integer"}, {"minimum", 0}, {"maximum", UINT32_MAX}}}}},
                  {"required", {"width", "height"}},
                  {"additionalProperties", false}}}}})
json window_effects_schema() {
  // The pieces are built once and used twice below, in the object form by name and in the array
  // form by position.
  const json effects = {{"type", "array"}, {"items", enum_schema(kEffects)}};
  // Null is listed for state, radius and color because read_window_effects() reads them through
  // read_optional.
  const json state = {{"anyOf", {enum_schema(kEffectStates), {{"type", "null"}}}}};
  const json radius = {{"type", {"number", "null"}}};
  const json color = {{"anyOf", {color_schema(), {{"type", "null"}}}}};
  const json interactive = {{"type", "boolean"}};
  // The object form requires only "effects" and the array form at least four elements, matching
  // the reader. In the array form the schemas in "items" apply by position: the first to the
  // effects, the last to `interactive`.
  return {{"anyOf",
           {{{"type", "object"},
             {"properties",
              {{"effects", effects}, {"state", state}, {"radius", radius}, {"color", color}, {"interactive", interactive}}},
             {"required", {"effects"}},
             {"additionalProperties", false}},
            {{"type", "array"},
             {"items", json::array({effects, state, radius, color, interactive})},
             {"minItems", 4},
             {"maxItems", 5}}}}};
}

CORVEL_SCHEMA(read_window_effects, window_effects_schema())
CORVEL_SCHEMA(read_data_store_identifier,
              {{"type", "array"},
               {"items", {{"type", "integer"}, {"minimum", 0}, {"maximum", 255}}},
               {"minItems", 16},
               {"maxItems", 16}})

#undef CORVEL_SCHEMA

json nullable(json schema) { return {{"anyOf", {std::move(schema), {{"type", "null"}}}}}; }

// ---- the window record -----------------------------------------------------------------------

using FieldReader = Read<void> (*)(const json&, WindowConfig&);
using FieldSchema = json (*)();

// One row of the key table. Reader and schema are plain function pointers, which works because the
// lambdas that fill them capture nothing.
struct Field {
  std::string_view key;                 // canonical (camel-case) key, named in duplicate errors
  std::vector<std::string_view> forms;  // accepted forms, in the order unknown-field errors list them
  FieldReader read;
  FieldSchema schema;
};

// A member read by `reader`; an optional member also takes null for absent.
#define CORVEL_MEMBER(member, reader) \
  [](const json& v, WindowConfig& c) { return assign(c.member, reader(v)); }, [] { return SchemaOf<reader>::get(); }
// Wraps both halves alike: read_optional accepts null when reading, and nullable() adds null to
// the schema. Using this for reading but a plain schema would make editors flag a null that the
// reader takes.
#define CORVEL_OPTIONAL(member, reader)                                                       \
  [](const json& v, WindowConfig& c) { return assign(c.member, read_optional<reader>(v)); }, \
      [] { return nullable(SchemaOf<reader>::get()); }

// The one place that lists the window keys; lookup, duplicate detection, error lists and the
// schema all derive from it. A new setting needs a member in WindowConfig and one row here, with a
// reader that has a SchemaOf. The keys are views of string literals, so they outlive every table
// built from them.
const std::vector<Field>& window_fields() {
  // Built on the first call and constant afterwards. Row numbers serve as field identities in
  // window_field_index() and in the `seen` flags, so all of these must use this same vector.
  static const std::vector<Field> fields = {
      {"label", {"label"}, CORVEL_MEMBER(label, read_string)},
      {"create", {"create"}, CORVEL_MEMBER(create, read_bool)},
      {"url", {"url"}, CORVEL_MEMBER(url, read_webview_url)},
      {"userAgent", {"user-agent", "userAgent"}, CORVEL_OPTIONAL(user_agent, read_string)},
      {"dragDropEnabled", {"drag-drop-enabled", "dragDropEnabled"}, CORVEL_MEMBER(drag_drop_enabled, read_bool)},
      {"center", {"center"}, CORVEL_MEMBER(center, read_bool)},
      {"x", {"x"}, CORVEL_OPTIONAL(x, read_f64)},
      {"y", {"y"}, CORVEL_OPTIONAL(y, read_f64)},
      {"width", {"width"}, CORVEL_MEMBER(width, read_f64)},
      {"height", {"height"}, CORVEL_MEMBER(height, read_f64)},
      {"minWidth", {"min-width", "minWidth"}, CORVEL_OPTIONAL(min_width, read_f64)},
      {"minHeight", {"min-height", "minHeight"}, CORVEL_OPTIONAL(min_height, read_f64)},
      {"maxWidth", {"max-width", "maxWidth"}, CORVEL_OPTIONAL(max_width, read_f64)},
      {"maxHeight", {"max-height", "maxHeight"}, CORVEL_OPTIONAL(max_height, read_f64)},
      {"preventOverflow", {"prevent-overflow", "preventOverflow"},
       CORVEL_OPTIONAL(prevent_overflow, read_prevent_overflow)},
      {"resizable", {"resizable"}, CORVEL_MEMBER(resizable, read_bool)},
      {"maximizable", {"maximizable"}, CORVEL_MEMBER(maximizable, read_bool)},
      {"minimizable", {"minimizable"}, CORVEL_MEMBER(minimizable, read_bool)},
      {"closable", {"closable"}, CORVEL_MEMBER(closable, read_bool)},
      {"title", {"title"}, CORVEL_MEMBER(title, read_string)},
      {"fullscreen", {"fullscreen"}, CORVEL_MEMBER(fullscreen, read_bool)},
      {"focus", {"focus"}, CORVEL_MEMBER(focus, read_bool)},
      {"focusable", {"focusable"}, CORVEL_MEMBER(focusable, read_bool)},
      {"transparent", {"transparent"}, CORVEL_MEMBER(transparent, read_bool)},
      {"maximized", {"maximized"}, CORVEL_MEMBER(maximized, read_bool)},
      {"visible", {"visible"}, CORVEL_MEMBER(visible, read_bool)},
      {"decorations", {"decorations"}, CORVEL_MEMBER(decorations, read_bool)},
      {"alwaysOnBottom", {"always-on-bottom", "alwaysOnBottom"}, CORVEL_MEMBER(always_on_bottom, read_bool)},
      {"alwaysOnTop", {"always-on-top", "alwaysOnTop"}, CORVEL_MEMBER(always_on_top, read_bool)},
      {"visibleOnAllWorkspaces", {"visible-on-all-workspaces", "visibleOnAllWorkspaces"},
       CORVEL_MEMBER(visible_on_all_workspaces, read_bool)},
      {"contentProtected", {"content-protected", "contentProtected"}, CORVEL_MEMBER(content_protected, read_bool)},
      {"skipTaskbar", {"skip-taskbar", "skipTaskbar"}, CORVEL_MEMBER(skip_taskbar, read_bool)},
      {"windowClassname", {"windowClassname"}, CORVEL_OPTIONAL(window_classname, read_string)},
      {"noRedirectionBitmap", {"no-redirection-bitmap", "noRedirectionBitmap"},
       CORVEL_MEMBER(no_redirection_bitmap, read_bool)},
      {"theme", {"theme"}, CORVEL_OPTIONAL(theme, read_theme)},
      {"titleBarStyle", {"title-bar-style", "titleBarStyle"}, CORVEL_MEMBER(title_bar_style, read_title_bar_style)},
      {"trafficLightPosition", {"traffic-light-position", "trafficLightPosition"},
       CORVEL_OPTIONAL(traffic_light_position, read_logical_position)},
      {"hiddenTitle", {"hidden-title", "hiddenTitle"}, CORVEL_MEMBER(hidden_title, read_bool)},
      {"acceptFirstMouse", {"accept-first-mouse", "acceptFirstMouse"}, CORVEL_MEMBER(accept_first_mouse, read_bool)},
      {"tabbingIdentifier", {"tabbing-identifier", "tabbingIdentifier"},
       CORVEL_OPTIONAL(tabbing_identifier, read_string)},
      {"additionalBrowserArgs", {"additional-browser-args", "additionalBrowserArgs"},
       CORVEL_OPTIONAL(additional_browser_args, read_string)},
      {"shadow", {"shadow"}, CORVEL_MEMBER(shadow, read_bool)},
      {"windowEffects", {"window-effects", "windowEffects"},
       CORVEL_OPTIONAL(window_effects, read_window_effects)},
      {"incognito", {"incognito"}, CORVEL_MEMBER(incognito, read_bool)},
      {"parent", {"parent"}, CORVEL_OPTIONAL(parent, read_string)},
      {"proxyUrl", {"proxy-url", "proxyUrl"}, CORVEL_OPTIONAL(proxy_url, read_absolute_url)},
      {"zoomHotkeysEnabled", {"zoom-hotkeys-enabled", "zoomHotkeysEnabled"},
       CORVEL_MEMBER(zoom_hotkeys_enabled, read_bool)},
      {"browserExtensionsEnabled", {"browser-extensions-enabled", "browserExtensionsEnabled"},
       CORVEL_MEMBER(browser_extensions_enabled, read_bool)},
      {"useHttpsScheme", {"use-https-scheme", "useHttpsScheme"}, CORVEL_MEMBER(use_https_scheme, read_bool)},
      {"devtools", {"devtools"}, CORVEL_OPTIONAL(devtools, read_bool)},
      {"backgroundColor", {"background-color", "backgroundColor"},
       CORVEL_OPTIONAL(background_color, read_color)},
      {"backgroundThrottling", {"background-throttling", "backgroundThrottling"},
       CORVEL_OPTIONAL(background_throttling, read_throttling)},
      {"javascriptDisabled", {"javascript-disabled", "javascriptDisabled"},
       CORVEL_MEMBER(javascript_disabled, read_bool)},
      {"allowLinkPreview", {"allow-link-preview", "allowLinkPreview"}, CORVEL_MEMBER(allow_link_preview, read_bool)},
      {"disableInputAccessoryView",
       {"disable-input-accessory-view", "disableInputAccessoryView", "disable_input_accessory_view"},
       CORVEL_MEMBER(disable_input_accessory_view, read_bool)},
      {"dataDirectory", {"data-directory", "dataDirectory"}, CORVEL_OPTIONAL(data_directory, read_path)},
      {"dataStoreIdentifier", {"data-store-identifier", "dataStoreIdentifier"},
       CORVEL_OPTIONAL(data_store_identifier, read_data_store_identifier)},
      {"scrollBarStyle", {"scroll-bar-style", "scrollBarStyle"}, CORVEL_MEMBER(scroll_bar_style, read_scroll_bar_style)},
      {"limitNavigationsToAppBoundDomains",
       {"limit-navigations-to-app-bound-domains", "limitNavigationsToAppBoundDomains"},
       CORVEL_MEMBER(limit_navigations_to_app_bound_domains, read_bool)},
      {"activityName", {"activity-name", "activityName"}, CORVEL_OPTIONAL(activity_name, read_string)},
      {"createdByActivityName", {"created-by-activity-name", "createdByActivityName"},
       CORVEL_OPTIONAL(created_by_activity_name, read_string)},
      {"requestedBySceneIdentifier", {"requested-by-scene-identifier", "requestedBySceneIdentifier"},
       CORVEL_OPTIONAL(requested_by_scene_identifier, read_string)},
      {"generalAutofillEnabled", {"general-autofill-enabled", "generalAutofillEnabled"},
       CORVEL_MEMBER(general_autofill_enabled, read_bool)},
  };
  return fields;
}

#undef CORVEL_MEMBER
#undef CORVEL_OPTIONAL

// Every accepted key form, in listing order.
const std::vector<std::string_view>& window_key_forms() {
  // Flattened once and kept, because the list is needed for each unknown-key error and is handed
  // out by reference.
  static const std::vector<std::string_view> forms = [] {
    std::vector<std::string_view> all;
    for (const auto& field : window_fields()) all.insert(all.end(), field.forms.begin(), field.forms.end());
    return all;
  }();
  return forms;
}

// Key form -> index into window_fields().
const std::unordered_map<std::string_view, size_t>& window_field_index() {
  static const std::unordered_map<std::string_view, size_t> index = [] {
    std::unordered_map<std::string_view, size_t> map;
    const auto& fields = window_fields();
    for (size_t i = 0; i < fields.size(); ++i) {
      // All forms of a field lead to the same row, which is how "min-width" and "minWidth" are
      // recognised as one setting. emplace() keeps the first entry if a form were listed in two
      // rows.
      for (auto form : fields[i].forms) map.emplace(form, i);
    }
    return map;
  }();
  return index;
}

// Reads one member into `config`; `seen` marks the fields already given, under any of their forms.
Read<bool> read_window_member(const std::string& key, const json& value, std::vector<bool>& seen,
                              WindowConfig& config) {
  const auto& index = window_field_index();
  auto found = index.find(key);
  // An unknown key is an error and not skipped, so a misspelt setting does not go unnoticed. The
  // message gets the list of all accepted forms.
  if (found == index.end()) return fail(unknown_field(key, window_key_forms()));
  const Field& field = window_fields()[found->second];
  // Names the canonical key whichever form was repeated: "min-width" followed by "minWidth" gives
  // "duplicate field `minWidth`". Tested before the value is read, so a repeat is reported even if
  // its value is bad too.
  if (seen[found->second]) return fail("duplicate field `" + std::string(field.key) + "`");
  seen[found->second] = true;
  // The reader writes straight into `config`. After a failure the callers return the error and
  // drop the config with the members filled so far.
  if (auto read = field.read(value, config); !read) return fail(std::move(read).error());
  return true;
}

// Reads an already parsed object. Such an object holds each key once, so a duplicate can arise
// here only from two different forms of one field. Keys come in the sorted order of
// nlohmann::json, which decides which of several errors is reported.
Read<WindowConfig> read_window_config(const json& v) {
  if (!v.is_object()) return fail(invalid_type(v, "struct WindowConfig"));
  std::vector<bool> seen(window_fields().size(), false);
  // Members whose keys are absent keep the values that WindowConfig starts with.
  WindowConfig config;
  for (const auto& [key, value] : v.items()) {
    if (auto read = read_window_member(key, value, seen, config); !read) return fail(std::move(read).error());
  }
  return config;
}

// Reads the members from the text instead of from one parsed object, so their keys reach
// read_window_member() without first being merged into a JSON map. Errors are reported in the
// order in which json_object_members() lists the members.
Read<WindowConfig> read_window_config_text(std::string_view text) {
  auto members = json_object_members(text);
  // Without a member list the whole text is parsed in the ordinary way. That yields either the
  // parser's message or, for JSON that is not an object, the type error from read_window_config().
  if (!members) {
    try {
      return read_window_config(parse_json_text(text));
    } catch (const json::exception& e) {
      // The parser reports by exception, the readers by return value; this is where one becomes
      // the other, so callers need no handler for bad JSON.
      return fail(std::string(e.what()));
    }
  }
  std::vector<bool> seen(window_fields().size(), false);
  WindowConfig config;
  for (const JsonMember& member : *members) {
    json value;
    try {
      // Each value is parsed on its own, just before it is read, so a syntax error in a later
      // value shows up only after the earlier members were accepted.
      value = parse_json_text(member.value);
    } catch (const json::exception& e) {
      return fail(std::string(e.what()));
    }
    if (auto read = read_window_member(member.key, value, seen, config); !read) {
      return fail(std::move(read).error());
    }
  }
  return config;
}

}  // namespace

std::string default_title() { return "Corvel App"; }
std::string default_window_label() { return "main"; }

// Sorts a text into one of three kinds. A text that fails to parse only because it is relative,
// such as "index.html", is an application path and is kept as written. Other parse errors are
// returned with the text in the message.
EngineResult<WebviewUrl> webview_url_from_string(const std::string& text) {
  auto url = parse_url(text);
  if (!url) {
    if (url.error().error == UrlError::RelativeWithoutBase) return WebviewUrl{WebviewUrl::Kind::AppPath, text};
    return fail(Error(Error::Kind::InvalidWebviewUrl, {"`" + printable(text) + "`: " + describe(url.error())}));
  }
  // Only these two schemes count as external. Any other absolute URL, for example one with the
  // scheme "data", is a custom protocol. Both kinds store href(), the parsed form, and not the
  // input text.
  const bool web = url->scheme == "http" || url->scheme == "https";
  return WebviewUrl{web ? WebviewUrl::Kind::External : WebviewUrl::Kind::CustomProtocol, url->href()};
}

// Writes the names that read_theme() maps back to the same value.
nlohmann::json theme_to_json(Theme theme) { return theme == Theme::Dark ? "dark" : "light"; }

// For JSON that is already parsed; window_config_from_text() takes the raw text and so sees the
// members before they are merged into an object.
EngineResult<WindowConfig> window_config_from_json(const json& v) { return to_engine(read_window_config(v)); }
EngineResult<WindowConfig> window_config_from_text(std::string_view text) {
  return to_engine(read_window_config_text(text));
}

const std::vector<std::string_view>& window_config_key_forms() { return window_key_forms(); }

// Maps any accepted form to the camel-case key, so "min-width" and "minWidth" both give
// "minWidth". An unknown key gives nullopt and no error. The view refers to the static table and
// stays valid.
std::optional<std::string_view> window_config_canonical_key(std::string_view form) {
  const auto& index = window_field_index();
  auto found = index.find(form);
  if (found == index.end()) return std::nullopt;
  return window_fields()[found->second].key;
}

// Describes every accepted form as a property of its own, so that aliases pass validation.
// Unlisted properties are forbidden, just as read_window_member() rejects unknown keys.
json window_config_schema() {
  json properties = json::object();
  for (const Field& field : window_fields()) {
    for (std::string_view form : field.forms) {
      // Made anew for each form, because an alias gets a description that must not appear on the
      // canonical key.
      json schema = field.schema();
      if (form != field.key) schema["description"] = "Alias of `" + std::string(field.key) + "`.";
      properties[std::string(form)] = std::move(schema);
    }
  }
  return {{"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
}
// This and the functions below expose the single readers, so a value given on its own follows the
// same rules as the same value inside a window object.
EngineResult<WebviewUrl> webview_url_from_json(const json& v) { return to_engine(read_webview_url(v)); }
EngineResult<Theme> theme_from_json(const json& v) { return to_engine(read_theme(v)); }
EngineResult<TitleBarStyle> title_bar_style_from_json(const json& v) { return to_engine(read_title_bar_style(v)); }
EngineResult<ScrollBarStyle> scroll_bar_style_from_json(const json& v) {
  return to_engine(read_scroll_bar_style(v));
}
EngineResult<BackgroundThrottlingPolicy> background_throttling_policy_from_json(const json& v) {
  return to_engine(read_throttling(v));
}
// Reads true, false or an object with both margins. Null is not handled here; inside a window
// object read_optional deals with it first.
EngineResult<PreventOverflowConfig> prevent_overflow_config_from_json(const json& v) {
  return to_engine(read_prevent_overflow(v));
}
EngineResult<LogicalPosition> logical_position_from_json(const json& v) {
  return to_engine(read_logical_position(v));
}
EngineResult<Color> color_from_json(const json& v) { return to_engine(read_color(v)); }
EngineResult<WindowEffect> window_effect_from_json(const json& v) { return to_engine(read_effect(v)); }
EngineResult<WindowEffectState> window_effect_state_from_json(const json& v) {
  return to_engine(read_effect_state(v));
}
EngineResult<WindowEffectsConfig> window_effects_config_from_json(const json& v) {
  return to_engine(read_window_effects(v));
}
// Yields the 16 bytes in array order.
EngineResult<std::array<uint8_t, 16>> data_store_identifier_from_json(const json& v) {
  return to_engine(read_data_store_identifier(v));
}

}  // namespace corvel
