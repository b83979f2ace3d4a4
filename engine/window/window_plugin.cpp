/*
 * Implements the commands by which a page queries, changes and creates windows, and gathers them
 * into the "window" plugin. Many are not written out: the templates query, action, with_value,
 * with_optional_value and with_bool each take a WindowDispatch member pointer, and a row of
 * kCommands instantiates one to make a command. Those that need other steps, such as set_icon or
 * create, are functions of their own. A command stops at its first failure and answers that;
 * actions answer null on success.
 */
#include "engine/window/window_plugin.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/command/command_set.h"
#include "engine/config/window_config.h"
#include "engine/image/image_resource.h"
#include "engine/manager/window_builder.h"
#include "engine/scripts/scripts.h"
#include "engine/window/window_values.h"

namespace corvel {

namespace {
using Json = nlohmann::json;
using Dispatch = WindowDispatch;
namespace values = window_values;

// Every command reads `label` first, then its own arguments, and only then looks the window up:
// a bad argument is reported before an unknown label, and nothing is posted for either.
EngineResult<void> check_label(const CommandCall& call) {
  // An absent label passes; only one that cannot be read as a string fails. The text is dropped
  // here, because labelled_window() does the lookup later.
  auto label = call.optional_arg<std::string>("label");
  if (!label) return fail(std::move(label).error());
  return {};
}

// ---- queries

template <class T>
Json plain(const T& value) {
  // For types that nlohmann::json takes as they are; the table uses it with bool, double and
  // std::string.
  return value;
}
Json position_json(const PhysicalPosition& p) { return values::to_json(p); }
Json size_json(const PhysicalSize& s) { return values::to_json(s); }
Json theme_json(const Theme& theme) { return theme_to_json(theme); }
// No monitor is answered as null, which is what a default Json holds.
Json monitor_json(const std::optional<Monitor>& monitor) { return monitor ? values::to_json(*monitor) : Json(); }
Json monitors_json(const std::vector<Monitor>& monitors) {
  // Made an array at once, because a default Json is null: with no monitors the answer must still
  // be a list, [].
  Json out = Json::array();
  for (const Monitor& monitor : monitors) out.push_back(values::to_json(monitor));
  return out;
}

// A query of the addressed window, answered in its JSON form.
template <auto Query, auto ToJson>
CommandResult query(const CommandCall& call) {
  // Query and ToJson are template arguments, so each instantiation is a plain function a constexpr
  // row can point to. For example, query<&Dispatch::title, plain<std::string>> calls title() and
  // answers the string.
  CORVEL_CHECK(check_label(call));
  CORVEL_TRY(Window window, call.labelled_window());
  // The inner parentheses are needed, since a call binds tighter than `.*`. A failed query returns
  // its error before ToJson runs.
  CORVEL_TRY(auto value, (window.dispatcher().*Query)());
  return ToJson(value);
}

CommandResult monitor_from_point(const CommandCall& call) {
  CORVEL_CHECK(check_label(call));
  // x is read before y, so when both are missing the error is about x.
  CORVEL_TRY(double x, call.arg<double>("x"));
  CORVEL_TRY(double y, call.arg<double>("y"));
  CORVEL_TRY(Window window, call.labelled_window());
  CORVEL_TRY(auto monitor, window.dispatcher().monitor_from_point(x, y));
  return monitor_json(monitor);
}

// The pointer is read through the application; the window only has to exist.
CommandResult cursor_position(const CommandCall& call) {
  CORVEL_CHECK(check_label(call));
  CORVEL_TRY(Window window, call.labelled_window());
  (void)window;
  CORVEL_TRY(auto point, call.app().runtime()->cursor_position());
  // Pairs that start with a string make nlohmann::json build an object, not an array: the pair
  // (10, 20) is answered as x 10 and y 20.
  return Json{{"x", point.first}, {"y", point.second}};
}

CommandResult get_all_windows(const CommandCall& call) {
  Json labels = Json::array();
  // Only the labels are answered, not the windows' state; with no windows the answer is an empty
  // array.
  for (const auto& [label, window] : call.app().windows()) labels.push_back(label);
  return labels;
}

// ---- actions

// An action without a value: one message for the addressed window.
template <auto Post>
CommandResult action(const CommandCall& call) {
  CORVEL_CHECK(check_label(call));
  CORVEL_TRY(Window window, call.labelled_window());
  // Success means that the dispatcher took the message. The operation is posted to the main
  // thread, so a null answer does not prove that the window has already changed.
  CORVEL_CHECK((window.dispatcher().*Post)());
  return nullptr;
}

// An action whose `value` is required and read by `Read`.
template <class T, auto Read, auto Post>
CommandResult with_value(const CommandCall& call) {
  CORVEL_CHECK(check_label(call));
  // Read turns the JSON into a T, and read_written adapts it to text_arg, which works on the
  // argument's written text. T has to suit the parameter of the member function given as Post.
  CORVEL_TRY(T value, call.text_arg<T>("value", &values::read_written<T, Read>));
  CORVEL_TRY(Window window, call.labelled_window());
  CORVEL_CHECK((window.dispatcher().*Post)(std::move(value)));
  return nullptr;
}

// An action whose `value` may be absent or null.
template <class T, auto Read, auto Post>
CommandResult with_optional_value(const CommandCall& call) {
  CORVEL_CHECK(check_label(call));
  // This first read settles whether a value was given. Absent and null both leave the optional
  // empty, and it is posted that way: set_min_size with null calls the dispatcher with an empty
  // optional, not with a size of zero.
  CORVEL_TRY(std::optional<T> value, call.optional_arg<T>("value", Read));
  if (value) {
    // Read again from its text, which still shows a key given twice.
    CORVEL_TRY(value, call.text_arg<T>("value", &values::read_written<T, Read>));
  }
  CORVEL_TRY(Window window, call.labelled_window());
  CORVEL_CHECK((window.dispatcher().*Post)(std::move(value)));
  return nullptr;
}

// Spares the on/off rows of the table from naming type and reader; as in with_value, a missing
// `value` is an error.
template <auto Post>
CommandResult with_bool(const CommandCall& call) {
  return with_value<bool, &json_read::read_bool, Post>(call);
}

json_read::Read<int> read_title_bar_style(const Json& value) {
  auto style = json_reader<title_bar_style_from_json>(value);
  if (!style) return fail(std::move(style).error());
  // The dispatcher takes the style as an int, so the enum is cast only after the reader has
  // accepted it; a style it does not know ends in the reader's error.
  return static_cast<int>(*style);
}

// Shared by both toggle commands; `internal` adds two checks at different points. Take a resizable
// window that may not be maximized: when it is maximized, both commands restore it; when it is
// not, the internal one leaves it alone and the other still calls maximize().
CommandResult toggle(const CommandCall& call, bool internal) {
  CORVEL_CHECK(check_label(call));
  CORVEL_TRY(Window window, call.labelled_window());
  Dispatch& dispatch = window.dispatcher();
  if (internal) {
    // Asked before the maximized state, so a window of fixed size stays as it is even while
    // maximized. Doing nothing is answered as success, not as an error.
    CORVEL_TRY(bool resizable, dispatch.is_resizable());
    if (!resizable) return nullptr;
  }
  CORVEL_TRY(bool maximized, dispatch.is_maximized());
  if (maximized) {
    // Restoring comes before the is_maximizable check on purpose of order: a window maximized
    // earlier can still be restored after maximizing was turned off.
    CORVEL_CHECK(dispatch.unmaximize());
    return nullptr;
  }
  if (internal) {
    CORVEL_TRY(bool maximizable, dispatch.is_maximizable());
    if (!maximizable) return nullptr;
  }
  CORVEL_CHECK(dispatch.maximize());
  return nullptr;
}

// Asks neither is_resizable nor is_maximizable: an explicit call from a script goes straight by
// the current state.
CommandResult toggle_maximize(const CommandCall& call) { return toggle(call, false); }
// What a double press on a drag region does: a window the user may not resize stays as it is.
CommandResult internal_toggle_maximize(const CommandCall& call) { return toggle(call, true); }

// Effects held by reference, so that the main thread is the one to let them go.
using HeldEffects = std::shared_ptr<const WindowEffectsConfig>;
// The config is const behind a shared pointer, so the copies held by the command and by the posted
// lambda refer to one object that none of them can change.
json_read::Read<HeldEffects> read_effects(const Json& value) {
  auto effects = json_reader<window_effects_config_from_json>(value);
  if (!effects) return fail(std::move(effects).error());
  return std::make_shared<const WindowEffectsConfig>(std::move(effects).value());
}

// Nothing to apply on this platform; the window and the effects are let go on the main thread,
// where native objects are released.
CommandResult set_effects(const CommandCall& call) {
  CORVEL_CHECK(check_label(call));
  // The value is still read in full, so malformed effects are answered with an error although
  // nothing is applied.
  CORVEL_TRY(std::optional<HeldEffects> given, call.optional_arg<HeldEffects>("value", read_effects));
  // Absent or null effects become a null pointer, which is fine for the lambda because it only
  // holds the pointer and does not read through it.
  HeldEffects effects = given.value_or(nullptr);
  CORVEL_TRY(Window window, call.labelled_window());
  CORVEL_CHECK(call.app().runtime()->run_on_main_thread([window, effects] {
    (void)window;
    (void)effects;
  }));
  return nullptr;
}

CommandResult set_fullscreen_on_monitor(const CommandCall& call) {
  CORVEL_CHECK(check_label(call));
  using Point = std::pair<double, double>;
  // The alias is needed because the comma in std::pair<double, double> would split the macro's
  // arguments.
  CORVEL_TRY(Point point, call.arg<Point>("value", values::read_physical_point));
  CORVEL_TRY(Window window, call.labelled_window());
  CORVEL_CHECK(window.dispatcher().set_fullscreen_on_monitor(point.first, point.second));
  return nullptr;
}

// The toolkit takes RGBA data only when it fills the icon's size exactly.
EngineResult<void> check_native_icon(const Image& image) {
  // The size failure is turned into the runtime's InvalidIcon error, keeping its first payload
  // text. As RGBA takes 4 bytes a pixel, an icon of 32 by 32 needs exactly 32 * 32 * 4 = 4096
  // bytes.
  auto checked = check_icon_size(image);
  if (checked) return {};
  // A reference into `checked`, which therefore has to outlive it. The empty test matters, since
  // front() on an empty container is undefined.
  const auto& payload = checked.error().payload();
  return fail(Error::runtime(RuntimeError::Kind::InvalidIcon, payload.empty() ? std::string() : payload.front()));
}

CommandResult set_icon(const CommandCall& call) {
  CORVEL_CHECK(check_label(call));
  CORVEL_TRY(JsImage image, call.arg<JsImage>("value", &JsImage::read));
  // The window comes first, so an unknown label is reported before an image that cannot be
  // resolved. The image is then looked up among the resources of the calling webview, not those of
  // the addressed window.
  CORVEL_TRY(Window window, call.labelled_window());
  // An owned copy: the script may close the resource while the message waits for the main thread.
  CORVEL_TRY(Image icon, image.into_img(call.webview().resources_table()));
  Image owned = icon.to_owned();
  // Checked before posting, so that the script gets the error as its answer and no message is sent
  // for a bad icon.
  CORVEL_CHECK(check_native_icon(owned));
  CORVEL_CHECK(window.dispatcher().set_icon(std::move(owned)));
  return nullptr;
}

CommandResult set_badge_count(const CommandCall& call) {
  CORVEL_CHECK(check_label(call));
  CORVEL_TRY(auto count, call.optional_arg<int64_t>("value"));
  CORVEL_TRY(Window window, call.labelled_window());
  // An absent count is passed on as an empty optional, distinct from 0. The second parameter is
  // left empty, as this command takes no argument for it.
  CORVEL_CHECK(window.dispatcher().set_badge_count(count, std::nullopt));
  return nullptr;
}

CommandResult create(const CommandCall& call) {
  // No existing window is addressed, so there is no label check; everything comes from `options`,
  // read from its text so that a repeated key can be noticed.
  CORVEL_TRY(WindowConfig options, call.text_arg<WindowConfig>("options", text_reader<window_config_from_text>));
  if (auto problem = values::title_problem(options.title)) {
    return fail(Error::invalid_args(call.command(), "options", "invalid value: " + *problem));
  }
  // Only the failure of build() matters to the answer. On success the handle is dropped and the
  // script gets null, not a description of the window.
  CORVEL_TRY(Window window, WindowBuilder::from_config(call.app(), options).build());
  (void)window;
  return nullptr;
}

using values::read_cursor_icon;
using values::read_position;
using values::read_progress_bar_state;
using values::read_resize_direction;
using values::read_size;
using values::read_size_constraints;
using values::read_user_attention_type;

// The strings are the names scripts call by. A row carries only a plain function, so whatever a
// command needs has to come from its CommandCall or its template arguments. set_fullscreen and
// set_simple_fullscreen differ in name only: both post Dispatch::set_fullscreen.
constexpr Command kCommands[] = {
    {"scale_factor", Runs::task, query<&Dispatch::scale_factor, plain<double>>},
    {"inner_position", Runs::task, query<&Dispatch::inner_position, position_json>},
    {"outer_position", Runs::task, query<&Dispatch::outer_position, position_json>},
    {"inner_size", Runs::task, query<&Dispatch::inner_size, size_json>},
    {"outer_size", Runs::task, query<&Dispatch::outer_size, size_json>},
    {"is_fullscreen", Runs::task, query<&Dispatch::is_fullscreen, plain<bool>>},
    {"is_minimized", Runs::task, query<&Dispatch::is_minimized, plain<bool>>},
    {"is_maximized", Runs::task, query<&Dispatch::is_maximized, plain<bool>>},
    {"is_focused", Runs::task, query<&Dispatch::is_focused, plain<bool>>},
    {"is_decorated", Runs::task, query<&Dispatch::is_decorated, plain<bool>>},
    {"is_resizable", Runs::task, query<&Dispatch::is_resizable, plain<bool>>},
    {"is_maximizable", Runs::task, query<&Dispatch::is_maximizable, plain<bool>>},
    {"is_minimizable", Runs::task, query<&Dispatch::is_minimizable, plain<bool>>},
    {"is_closable", Runs::task, query<&Dispatch::is_closable, plain<bool>>},
    {"is_visible", Runs::task, query<&Dispatch::is_visible, plain<bool>>},
    {"is_enabled", Runs::task, query<&Dispatch::is_enabled, plain<bool>>},
    {"is_always_on_top", Runs::task, query<&Dispatch::is_always_on_top, plain<bool>>},
    {"title", Runs::task, query<&Dispatch::title, plain<std::string>>},
    {"theme", Runs::task, query<&Dispatch::theme, theme_json>},
    {"current_monitor", Runs::task, query<&Dispatch::current_monitor, monitor_json>},
    {"primary_monitor", Runs::task, query<&Dispatch::primary_monitor, monitor_json>},
    {"monitor_from_point", Runs::task, monitor_from_point},
    {"available_monitors", Runs::task, query<&Dispatch::available_monitors, monitors_json>},
    {"cursor_position", Runs::task, cursor_position},
    {"get_all_windows", Runs::task, get_all_windows},

    {"center", Runs::task, action<&Dispatch::center>},
    {"request_user_attention", Runs::task,
     with_optional_value<UserAttentionType, read_user_attention_type, &Dispatch::request_user_attention>},
    {"set_enabled", Runs::task, with_bool<&Dispatch::set_enabled>},
    {"set_resizable", Runs::task, with_bool<&Dispatch::set_resizable>},
    {"set_maximizable", Runs::task, with_bool<&Dispatch::set_maximizable>},
    {"set_minimizable", Runs::task, with_bool<&Dispatch::set_minimizable>},
    {"set_closable", Runs::task, with_bool<&Dispatch::set_closable>},
    {"set_title", Runs::task, with_value<std::string, values::read_title, &Dispatch::set_title>},
    {"maximize", Runs::task, action<&Dispatch::maximize>},
    {"unmaximize", Runs::task, action<&Dispatch::unmaximize>},
    {"minimize", Runs::task, action<&Dispatch::minimize>},
    {"unminimize", Runs::task, action<&Dispatch::unminimize>},
    {"toggle_maximize", Runs::task, toggle_maximize},
    {"internal_toggle_maximize", Runs::task, internal_toggle_maximize},
    {"show", Runs::task, action<&Dispatch::show>},
    {"hide", Runs::task, action<&Dispatch::hide>},
    {"close", Runs::task, action<&Dispatch::close>},
    {"destroy", Runs::task, action<&Dispatch::destroy>},
    {"set_decorations", Runs::task, with_bool<&Dispatch::set_decorations>},
    {"set_shadow", Runs::task, with_bool<&Dispatch::set_shadow>},
    {"set_effects", Runs::task, set_effects},
    {"set_always_on_bottom", Runs::task, with_bool<&Dispatch::set_always_on_bottom>},
    {"set_always_on_top", Runs::task, with_bool<&Dispatch::set_always_on_top>},
    {"set_visible_on_all_workspaces", Runs::task, with_bool<&Dispatch::set_visible_on_all_workspaces>},
    {"set_content_protected", Runs::task, with_bool<&Dispatch::set_content_protected>},
    {"set_size", Runs::task, with_value<Size, read_size, &Dispatch::set_size>},
    {"set_min_size", Runs::task, with_optional_value<Size, read_size, &Dispatch::set_min_size>},
    {"set_max_size", Runs::task, with_optional_value<Size, read_size, &Dispatch::set_max_size>},
    {"set_size_constraints", Runs::task,
     with_value<WindowSizeConstraints, read_size_constraints, &Dispatch::set_size_constraints>},
    {"set_position", Runs::task, with_value<Position, read_position, &Dispatch::set_position>},
    {"set_fullscreen", Runs::task, with_bool<&Dispatch::set_fullscreen>},
    {"set_simple_fullscreen", Runs::task, with_bool<&Dispatch::set_fullscreen>},
    {"set_fullscreen_on_monitor", Runs::task, set_fullscreen_on_monitor},
    {"set_focus", Runs::task, action<&Dispatch::set_focus>},
    {"set_focusable", Runs::task, with_bool<&Dispatch::set_focusable>},
    {"set_icon", Runs::task, set_icon},
    {"set_skip_taskbar", Runs::task, with_bool<&Dispatch::set_skip_taskbar>},
    {"set_cursor_grab", Runs::task, with_bool<&Dispatch::set_cursor_grab>},
    {"set_cursor_visible", Runs::task, with_bool<&Dispatch::set_cursor_visible>},
    {"set_cursor_icon", Runs::task, with_value<CursorIcon, read_cursor_icon, &Dispatch::set_cursor_icon>},
    {"set_cursor_position", Runs::task, with_value<Position, read_position, &Dispatch::set_cursor_position>},
    {"set_ignore_cursor_events", Runs::task, with_bool<&Dispatch::set_ignore_cursor_events>},
    {"start_dragging", Runs::task, action<&Dispatch::start_dragging>},
    {"start_resize_dragging", Runs::task,
     with_value<ResizeDirection, read_resize_direction, &Dispatch::start_resize_dragging>},
    {"set_badge_count", Runs::task, set_badge_count},
    {"set_progress_bar", Runs::task,
     with_value<ProgressBarState, read_progress_bar_state, &Dispatch::set_progress_bar>},
    {"set_title_bar_style", Runs::task, with_value<int, read_title_bar_style, &Dispatch::set_title_bar_style>},
    {"set_theme", Runs::task, with_optional_value<Theme, json_reader<theme_from_json>, &Dispatch::set_theme>},
    {"set_background_color", Runs::task,
     with_optional_value<Rgba, json_reader<color_from_json>, &Dispatch::set_background_color>},
    {"create", Runs::task, create},
};
}  // namespace

std::unique_ptr<Plugin> window_plugin() {
  // The drag-region script is attached to the same plugin that provides the dragging and
  // internal_toggle_maximize commands, so it has to be added before build() makes the plugin.
  return command_set("window", kCommands).js_init_script(scripts::drag_region_script()).build();
}

}  // namespace corvel
