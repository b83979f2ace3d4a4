// The dispatcher of every invoke: invoke key, origin, access list, then plugin or application
// command handler.
#include <cstdio>
#include <optional>
#include <string>

#include "engine/app_manager.h"
#include "engine/ipc/channel.h"
#include "engine/ipc/command_name.h"
#include "engine/ipc/invoke.h"
#include "engine/ipc/local_origin.h"
#include "engine/webview/webview.h"

namespace corvel {

namespace {

// Compares in time that depends only on the expected key's length.
bool same_key(std::string_view given, std::string_view expected) {
  unsigned diff = given.size() != expected.size() ? 1u : 0u;
  for (size_t i = 0; i < expected.size(); ++i) {
    const char c = i < given.size() ? given[i] : '\0';
    diff |= static_cast<unsigned char>(c ^ expected[i]);
  }
  return diff == 0;
}

struct Access {
  std::optional<std::vector<ResolvedCommand>> entries;
  bool has_app_manifest = false;
};

// The caller's origin, classified once per page address. Calls reach `on_message` on the main
// thread, and a page makes its calls from one address, so one remembered answer serves nearly all.
struct OriginMemo {
  const AppManager* app = nullptr;
  std::string url;
  bool local = false;
  std::optional<Origin> origin;  // built when a decision first needs it
};

OriginMemo& classify(const AppManager& app, const std::string& url) {
  thread_local OriginMemo memo;
  if (memo.app == &app && memo.url == url) return memo;
  const WebviewManager& webviews = app.webviews();
  memo = OriginMemo{&app, url,
                    is_local_url(url, application_url(app.config()), [&webviews](std::string_view scheme) {
                      return webviews.has_uri_scheme_protocol(scheme);
                    })};
  return memo;
}

InvokeError not_found(std::string_view command) {
  return InvokeError::from_text("Command " + std::string(command) + " not found");
}

}  // namespace

void Webview::on_message(InvokeRequest request, OwnedInvokeResponder responder) const {
  const std::shared_ptr<AppManager>& app = manager();
  const WebviewManager& webviews = app->webviews();
  if (!same_key(request.invoke_key, webviews.invoke_key)) {
    std::fputs("corvel: the invoke key of an IPC call did not match; the call was dropped\n", stderr);
    return;
  }

  // Classified only when a decision needs it, so that refusals stay cheap.
  OriginMemo* memo = nullptr;
  auto origin = [&]() -> OriginMemo& {
    if (!memo) memo = &classify(*app, request.url);
    return *memo;
  };
  auto is_local = [&] { return origin().local; };

  Access access = app->with_authority([&](const RuntimeAuthority& authority) {
    Access out{std::nullopt, authority.has_app_manifest()};
    // Nothing admits a command the allow table lacks: no origin needs building for it.
    if (authority.allowed_commands().contains(request.cmd)) {
      OriginMemo& caller = origin();
      if (!caller.origin) caller.origin = caller.local ? Origin::local() : Origin::remote(request.url);
      out.entries = authority.resolve_access(request.cmd, window_label(), label(), *caller.origin);
    }
    return out;
  });

  const std::optional<PluginCommand> plugin = split_plugin_command(request.cmd);
  const bool applies =
      request.cmd != kFetchChannelDataCommand && (plugin || access.has_app_manifest || !is_local());
  if (applies && !access.entries) {
    responder(*this, request.cmd, InvokeError::from_text("Command " + request.cmd + " not allowed by ACL"),
              request.callback, request.error);
    return;
  }

  const InvokeResolver resolver(*this, request.cmd, request.callback, request.error, std::move(responder));
  auto acl = applies ? std::move(access.entries) : std::nullopt;
  if (plugin) {
    const std::string plugin_name(plugin->plugin);
    const std::string command(plugin->command);
    Invoke invoke{InvokeMessage{*this, command, std::move(request.body), std::move(request.headers)}, resolver,
                  std::move(acl)};
    if (!app->plugins().extend_api(plugin_name, std::move(invoke))) resolver.respond(not_found(command));
    return;
  }
  Invoke invoke{InvokeMessage{*this, request.cmd, std::move(request.body), std::move(request.headers)}, resolver,
                std::move(acl)};
  const auto& handler = webviews.invoke_handler;
  if (!handler || !handler(std::move(invoke))) resolver.respond(not_found(request.cmd));
}

}  // namespace corvel
