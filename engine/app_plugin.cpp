/*
 * Provides the "app" command set, through which a page reads application details, asks for exit
 * and sets the theme. Each command takes a CommandCall, reaches the application or the calling
 * webview through it, and answers a JSON value or an error. Commands with nothing to do on this
 * platform still answer, so callers get a normal reply.
 */
#include "engine/app_plugin.h"

#include "engine/app_manager.h"
#include "engine/bundle_type.h"
#include "engine/command/command_set.h"
#include "engine/config/context.h"
#include "engine/config/window_config.h"
#include "engine/image/image_resource.h"

namespace corvel {

namespace {
using Json = nlohmann::json;

CommandResult version(const CommandCall& call) { return call.app().package_info().version.to_string(); }
CommandResult name(const CommandCall& call) { return call.app().package_info().name; }
// The engine's version constant, whereas version answers the application's own package version.
CommandResult corvel_version(const CommandCall&) { return kCorvelVersion; }
CommandResult identifier(const CommandCall& call) { return call.app().config().identifier; }
CommandResult supports_multiple_windows(const CommandCall&) { return true; }
CommandResult nothing(const CommandCall&) { return nullptr; }
CommandResult fetch_data_store_identifiers(const CommandCall&) { return Json::array(); }

CommandResult bundle_type(const CommandCall&) {
  // The qualifier is required: inside this function the plain name would find the command itself.
  auto type = corvel::bundle_type();
  if (!type) return nullptr;
  return std::string(bundle_type_name(*type));
}

CommandResult exit(const CommandCall& call) {
  // The code is read before anything else, so exit is not requested without a valid number.
  CORVEL_TRY(int32_t code, call.arg<int32_t>("code"));
  call.app().exit(code);
  return nullptr;
}

CommandResult default_window_icon(const CommandCall& call) {
  const auto& icon = call.app().manager()->windows().default_icon;
  if (!icon) return nullptr;
  // Each call adds a new copy of the icon to the calling webview's table and answers its id. Two
  // calls give two entries, which go away when that table is cleared.
  return call.webview().resources_table().add(std::make_shared<ImageResource>(icon->to_owned()));
}

CommandResult set_app_theme(const CommandCall& call) {
  CORVEL_TRY(auto theme, call.optional_arg<Theme>("theme", json_reader<theme_from_json>));
  // Light and "not given" both turn the dark preference off.
  std::optional<Theme> chosen;
  if (theme == Theme::Dark) chosen = Theme::Dark;
  (void)call.app().runtime()->set_theme(chosen);
  // The outcome of set_theme is not passed on, so the page receives null either way.
  return nullptr;
}

CommandResult remove_data_store(const CommandCall& call) {
  // The argument is parsed only so that a malformed identifier is reported; a valid one is
  // answered with null.
  CORVEL_TRY(auto uuid, (call.arg<std::array<uint8_t, 16>>("uuid", json_reader<data_store_identifier_from_json>)));
  (void)uuid;
  return nullptr;
}

CommandResult set_dock_visibility(const CommandCall& call) {
  CORVEL_TRY(bool visible, call.arg<bool>("visible"));
  (void)visible;
  return nullptr;
}

constexpr Command kCommands[] = {
    {"version", Runs::at_once, version},
    {"name", Runs::at_once, name},
    {"corvel_version", Runs::at_once, corvel_version},
    {"identifier", Runs::at_once, identifier},
    {"bundle_type", Runs::at_once, bundle_type},
    {"supports_multiple_windows", Runs::at_once, supports_multiple_windows},
    {"app_show", Runs::at_once, nothing},
    {"app_hide", Runs::at_once, nothing},
    {"exit", Runs::at_once, exit},
    {"default_window_icon", Runs::at_once, default_window_icon},
    {"set_app_theme", Runs::task, set_app_theme},
    {"fetch_data_store_identifiers", Runs::task, fetch_data_store_identifiers},
    {"remove_data_store", Runs::task, remove_data_store},
    {"set_dock_visibility", Runs::task, set_dock_visibility},
};
}  // namespace

// The command table has static storage, so it outlives the plugin built from it.
std::unique_ptr<Plugin> app_plugin() { return command_set("app", kCommands).build(); }

}  // namespace corvel
