/*
 * Checks an address or path sent by a page, passes it to the desktop with a completion callback
 * and returns `later`, so the answer comes from that callback. Addresses are judged by the scheme
 * list that setup stores in the application, paths by the scopes of the call.
 */
#include "engine/plugins/opener/opener_plugin.h"

#include "engine/command/command_set.h"
#include "engine/plugins/desktop_call.h"
#include "engine/plugins/opener/opener_settings.h"
#include "engine/plugins/path_access.h"

namespace corvel {
namespace {

constexpr const char* kName = "opener";

CommandResult open_url(const CommandCall& call) {
  CORVEL_TRY(std::string text, call.arg<std::string>("url"));
  auto settings = call.app().try_state<OpenerSettings>();
  // Without stored settings, a default OpenerSettings still admits http, https and mailto.
  auto url = openable_url(text, settings ? *settings : OpenerSettings{});
  if (!url) return fail(Error::anyhow(url.error()));
  CORVEL_TRY(DesktopCall desktop, desktop_call(call));
  desktop.desktop->open_uri(desktop.window, std::move(url).value(), answer_done(call));
  return CommandValue::later();
}

std::string file_uri(const std::string& path) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

CommandResult open_path(const CommandCall& call) {
  CORVEL_TRY(std::string requested, call.arg<std::string>("path"));
  CORVEL_TRY(std::string path, admitted_path(call, kName, requested));
  CORVEL_TRY(DesktopCall desktop, desktop_call(call));
  // Opens the path admitted_path returned, not `requested`: that is the form the scopes were
  // matched against.
  desktop.desktop->open_uri(desktop.window, file_uri(path), answer_done(call));
  return CommandValue::later();
}

CommandResult reveal(const CommandCall& call) {
  CORVEL_TRY(std::string requested, call.arg<std::string>("path"));
  CORVEL_TRY(std::string path, admitted_path(call, kName, requested));
  CORVEL_TRY(DesktopCall desktop, desktop_call(call));
  desktop.desktop->reveal(desktop.window, std::move(path), answer_done(call));
  return CommandValue::later();
}

constexpr Command kCommands[] = {
    {"open_url", Runs::at_once, open_url},
    {"open_path", Runs::at_once, open_path},
    {"reveal", Runs::at_once, reveal},
};

PluginResult setup(const AppHandle& app, const PluginApi& api) {
  // A missing configuration is passed as JSON null, which reads as an empty object and leaves the
  // default schemes.
  auto settings = read_opener_settings(api.raw_config ? *api.raw_config : nlohmann::json(nullptr));
  if (!settings) return fail(settings.error());
  app.manage(std::move(settings).value());
  return {};
}

}  // namespace

std::unique_ptr<Plugin> opener_plugin() { return command_set(kName, kCommands).setup(setup).takes_config().build(); }

}  // namespace corvel
