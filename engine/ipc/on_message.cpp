// The dispatcher of every invoke: invoke key, origin, access list, then plugin or application
// command handler.
#include <cstdio>
#include <optional>
#include <string>

#include "engine/app_manager.h"
#include "engine/ipc/access_cache.h"
#include "engine/ipc/channel.h"
#include "engine/ipc/command_name.h"
#include "engine/ipc/invoke.h"
#include "engine/webview/webview.h"

namespace corvel {

namespace {

// Compares in time that depends only on the expected key's length.
bool same_key(std::string_view given, std::string_view expected) {
  // The loop runs over the expected key only, so a difference in length has to count from the
  // start: "abc" against "ab" shows no differing byte, yet diff is already 1.
  unsigned diff = given.size() != expected.size() ? 1u : 0u;
  for (size_t i = 0; i < expected.size(); ++i) {
    const char c = i < given.size() ? given[i] : '\0';
    diff |= static_cast<unsigned char>(c ^ expected[i]);
  }
  return diff == 0;
}

InvokeError not_found(std::string_view command) {
  return InvokeError::from_text("Command " + std::string(command) + " not found");
}

}  // namespace

void Webview::on_message(InvokeRequest request, OwnedInvokeResponder responder) const {
  const std::shared_ptr<AppManager>& app = manager();
  const WebviewManager& webviews = app->webviews();
  // Tested before anything else is decided. The responder is not called, so neither callback of
  // the page runs.
  if (!same_key(request.invoke_key, webviews.invoke_key)) {
    std::fputs("corvel: the invoke key of an IPC call did not match; the call was dropped\n", stderr);
    return;
  }

  const AccessDecision& access = decide_access(*app, request.cmd, window_label(), label(), request.url);
  const std::optional<PluginCommand> plugin = split_plugin_command(request.cmd);
  // An application command from a local page skips the access list when the application has no
  // manifest. Plugin commands and pages from elsewhere are always held to it, except for fetching
  // channel data.
  const bool applies =
      request.cmd != kFetchChannelDataCommand && (plugin || access.has_app_manifest || !access.local);
  if (applies && !access.entries) {
    // Uses the responder directly, which is possible only before it is moved into the resolver
    // below.
    responder(*this, request.cmd, InvokeError::from_text("Command " + request.cmd + " not allowed by ACL"),
              request.callback, request.error);
    return;
  }

  // Each Invoke gets a copy, so this one can still answer when no handler takes the command.
  const InvokeResolver resolver(*this, request.cmd, request.callback, request.error, std::move(responder));
  auto acl = applies ? access.entries : nullptr;
  if (plugin) {
    const std::string plugin_name(plugin->plugin);
    const std::string command(plugin->command);
    Invoke invoke{InvokeMessage{*this, command, std::move(request.body), std::move(request.headers)}, resolver,
                  std::move(acl)};
    // The answer names the command without its plugin.
    if (!app->plugins().extend_api(plugin_name, std::move(invoke))) resolver.respond(not_found(command));
    return;
  }
  Invoke invoke{InvokeMessage{*this, request.cmd, std::move(request.body), std::move(request.headers)}, resolver,
                std::move(acl)};
  const auto& handler = webviews.invoke_handler;
  // An unset handler counts as one that declined. request.cmd was copied into the message, not
  // moved, and can still be named here.
  if (!handler || !handler(std::move(invoke))) resolver.respond(not_found(request.cmd));
}

}  // namespace corvel
