/*
 * Implements the commands a page calls to create webview windows, list webviews and control one of
 * them, and gathers them into the "webview" plugin. A control command reads its arguments, finds
 * the webview by label and calls that webview's dispatcher; the first failure ends it and becomes
 * the answer. Queries answer JSON, the actions answer null on success.
 */
#include "engine/webview/webview_plugin.h"

#include "engine/app_manager.h"
#include "engine/command/command_set.h"
#include "engine/config/window_config.h"
#include "engine/manager/webview_builder.h"
#include "engine/manager/window_builder.h"
#include "engine/scripts/template.h"
#include "engine/window/window_values.h"

namespace corvel {

namespace {
using Json = nlohmann::json;

// Commands read `label` and their own arguments before they look the webview up: a bad argument
// is reported before an unknown label.
EngineResult<void> check_label(const CommandCall& call) {
  // Only a label that cannot be read as a string fails here; an absent one passes. The text itself
  // is dropped, because labelled_webview() does the lookup later.
  auto label = call.optional_arg<std::string>("label");
  if (!label) return fail(std::move(label).error());
  return {};
}

// A runtime failure answers its text as the engine's `Runtime` error.
CommandResult done(RuntimeResult<void> posted) {
  if (!posted) return fail(Error(std::move(posted).error()));
  return nullptr;
}

CommandResult create_webview_window(const CommandCall& call) {
  // Read from the argument's written text, since parsed JSON would no longer show a key given
  // twice.
  CORVEL_TRY(WindowConfig options, call.text_arg<WindowConfig>("options", text_reader<window_config_from_text>));
  // A title that cannot be used is reported as a bad `options` argument before the builder runs,
  // so no window is made for it.
  if (auto problem = window_values::title_problem(options.title)) {
    return fail(Error::invalid_args(call.command(), "options", "invalid value: " + *problem));
  }
  CORVEL_CHECK(WindowBuilder::from_config(call.app(), options).with_webview(WebviewBuilder::from_config(options)));
  return nullptr;
}

// Whatever its arguments, a call is answered with this error, and none of them is read.
CommandResult create_webview(const CommandCall&) { return fail(Error(Error::Kind::UnstableFeatureNotSupported)); }

// Written by hand: each reference's keys go in their documented order, `window_label` first.
CommandResult get_all_webviews(const CommandCall& call) {
  std::string out = "[";
  for (const auto& [label, webview] : call.app().webviews()) {
    // The opening bracket alone has size 1, so the first entry gets no comma and each later one
    // does; with no webviews the answer is "[]".
    if (out.size() > 1) out += ',';
    // A default nlohmann::json object sorts its keys and would put `label` before `window_label`.
    // json_text writes each label with its quotes, so none are added here.
    out += "{\"window_label\":" + scripts::json_text(Json(webview.window_label())) + ",\"label\":" +
           scripts::json_text(Json(label)) + "}";
  }
  return CommandValue::written(out + "]");
}

CommandResult webview_position(const CommandCall& call) {
  CORVEL_TRY(Webview webview, call.labelled_webview());
  // The value is needed for the answer, so done() does not fit; a failure is wrapped here in the
  // same way.
  auto position = webview.dispatcher().position();
  if (!position) return fail(Error(std::move(position).error()));
  return window_values::to_json(*position);
}

CommandResult webview_size(const CommandCall& call) {
  CORVEL_TRY(Webview webview, call.labelled_webview());
  auto size = webview.dispatcher().size();
  if (!size) return fail(Error(std::move(size).error()));
  return window_values::to_json(*size);
}

CommandResult webview_show(const CommandCall& call) {
  CORVEL_TRY(Webview webview, call.labelled_webview());
  return done(webview.dispatcher().show());
}

CommandResult webview_hide(const CommandCall& call) {
  CORVEL_TRY(Webview webview, call.labelled_webview());
  return done(webview.dispatcher().hide());
}

CommandResult set_webview_focus(const CommandCall& call) {
  CORVEL_TRY(Webview webview, call.labelled_webview());
  return done(webview.dispatcher().set_focus());
}

CommandResult set_webview_position(const CommandCall& call) {
  // With a label of the wrong type and a bad `value`, the label is reported; with an unknown label
  // and a bad `value`, the value is, as the lookup comes last.
  CORVEL_CHECK(check_label(call));
  CORVEL_TRY(Position value, call.text_arg<Position>("value", &window_values::read_written<Position, window_values::read_position>));
  CORVEL_TRY(Webview webview, call.labelled_webview());
  return done(webview.dispatcher().set_position(value));
}

CommandResult set_webview_size(const CommandCall& call) {
  CORVEL_CHECK(check_label(call));
  CORVEL_TRY(Size value, call.text_arg<Size>("value", &window_values::read_written<Size, window_values::read_size>));
  CORVEL_TRY(Webview webview, call.labelled_webview());
  return done(webview.dispatcher().set_size(value));
}

CommandResult set_webview_auto_resize(const CommandCall& call) {
  CORVEL_CHECK(check_label(call));
  CORVEL_TRY(bool value, call.arg<bool>("value"));
  CORVEL_TRY(Webview webview, call.labelled_webview());
  return done(webview.dispatcher().set_auto_resize(value));
}

CommandResult set_webview_zoom(const CommandCall& call) {
  CORVEL_CHECK(check_label(call));
  CORVEL_TRY(double value, call.arg<double>("value", window_values::read_zoom_factor));
  CORVEL_TRY(Webview webview, call.labelled_webview());
  return done(webview.dispatcher().set_zoom(value));
}

CommandResult set_webview_background_color(const CommandCall& call) {
  CORVEL_CHECK(check_label(call));
  CORVEL_TRY(auto value, call.optional_arg<Color>("value", json_reader<color_from_json>));
  CORVEL_TRY(Webview webview, call.labelled_webview());
  // An absent `value` is not refused: it is handed on as an empty optional.
  return done(webview.dispatcher().set_background_color(value));
}

CommandResult print(const CommandCall& call) {
  CORVEL_TRY(Webview webview, call.labelled_webview());
  return done(webview.dispatcher().print());
}

CommandResult clear_all_browsing_data(const CommandCall& call) {
  CORVEL_TRY(Webview webview, call.labelled_webview());
  return done(webview.dispatcher().clear_all_browsing_data());
}

CommandResult reparent(const CommandCall& call) {
  CORVEL_CHECK(check_label(call));
  CORVEL_TRY(std::string label, call.arg<std::string>("window"));
  CORVEL_TRY(Webview webview, call.labelled_webview());
  auto target = call.app().get_window(label);
  // The webview was looked up first, so when both labels are unknown the error is about the
  // webview. Finding both is not enough either: reparent() itself refuses a webview window.
  if (!target) return fail(Error(Error::Kind::WindowNotFound));
  CORVEL_CHECK(webview.reparent(*target));
  return nullptr;
}

// The manager forgets the webview only once the close is posted.
CommandResult webview_close(const CommandCall& call) {
  CORVEL_TRY(Webview webview, call.labelled_webview());
  // A failed post returns before the manager is told, so the webview stays registered and later
  // commands can still find it.
  if (auto posted = webview.dispatcher().close(); !posted) return fail(Error(std::move(posted).error()));
  call.app().manager()->on_webview_close(webview.label());
  return nullptr;
}

// The strings are the names scripts call by; a function above becomes a command only through its
// row here.
constexpr Command kCommands[] = {
    {"create_webview_window", Runs::task, create_webview_window},
    {"create_webview", Runs::task, create_webview},
    {"get_all_webviews", Runs::task, get_all_webviews},
    {"webview_position", Runs::task, webview_position},
    {"webview_size", Runs::task, webview_size},
    {"webview_show", Runs::task, webview_show},
    {"webview_hide", Runs::task, webview_hide},
    {"set_webview_focus", Runs::task, set_webview_focus},
    {"set_webview_position", Runs::task, set_webview_position},
    {"set_webview_size", Runs::task, set_webview_size},
    {"set_webview_auto_resize", Runs::task, set_webview_auto_resize},
    {"set_webview_zoom", Runs::task, set_webview_zoom},
    {"set_webview_background_color", Runs::task, set_webview_background_color},
    {"print", Runs::task, print},
    {"clear_all_browsing_data", Runs::task, clear_all_browsing_data},
    {"reparent", Runs::task, reparent},
    {"webview_close", Runs::task, webview_close},
};
}  // namespace

std::unique_ptr<Plugin> webview_plugin() { return command_set("webview", kCommands).build(); }

}  // namespace corvel
