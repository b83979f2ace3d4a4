/*
 * Answers the three notification commands from the permission policy's view of the calling page's
 * origin. The two commands in the table return their result directly, whereas request_permission
 * moves to the main thread and hands the policy an InvokeTarget, through which the answer reaches
 * the page's resolver, at once or after the user has been asked. All three describe the caller
 * through notifications_for, so they put the same request to the policy.
 */
#include "engine/notification/notification_plugin.h"

#include <utility>

#include "engine/app_manager.h"
#include "engine/command/command_set.h"
#include "engine/webview/permission_policy.h"

namespace corvel {
namespace {

// What the policy hears: notifications for the calling page's origin, asked by its main frame
// (the bridge lives there only).
PermissionRequest notifications_for(const Invoke& invoke) {
  // A call without an Origin header is judged as the origin "null".
  return {PermissionKind::Notifications, invoke.message.headers.get("Origin").value_or("null"), true};
}

bool granted(const Invoke& invoke) {
  const Webview& webview = invoke.message.webview;
  return webview.manager()->webviews().permission_policy.state(webview, notifications_for(invoke)) ==
         PermissionState::Granted;
}

CommandResult is_permission_granted(const CommandCall& call) { return nlohmann::json(granted(call.invoke())); }

// Permission is read again on each call, so an earlier grant is not enough once the policy's state
// has changed. A missing body is shown as empty text.
CommandResult notify(const CommandCall& call) {
  CORVEL_TRY(std::string title, call.arg<std::string>("title"));
  CORVEL_TRY(std::optional<std::string> body, call.optional_arg<std::string>("body"));
  if (!granted(call.invoke()))
    return fail(Error::anyhow("notifications are not allowed for " + notifications_for(call.invoke()).origin));
  auto shown = call.webview().dispatcher().show_notification(std::move(title), body.value_or(""));
  if (!shown) return fail(Error(shown.error()));
  return nlohmann::json(nullptr);
}

// The policy's answer goes back to the page that asked.
class InvokeTarget : public PermissionReply::Target {
 public:
  explicit InvokeTarget(Invoke invoke) : invoke_(std::move(invoke)) {}
  void answer(bool allowed) override { invoke_.resolver.resolve(allowed ? "granted" : "denied"); }
  // The callback holds its own copy of the invoke, because the user's answer may come after this
  // target is gone. The page is answered first, then `then` passes the decision on. If the
  // question cannot be put at all, the promise is rejected rather than resolved as "denied".
  void ask(std::function<void(bool)> then) override {
    const Invoke invoke = invoke_;
    const PermissionRequest request = notifications_for(invoke);
    auto asked = invoke.message.webview.dispatcher().ask_permission(
        request.kind, request.origin, [invoke, then = std::move(then)](bool allowed) {
          invoke.resolver.resolve(allowed ? "granted" : "denied");
          if (then) then(allowed);
        });
    if (!asked) invoke.resolver.reject_error(Error(asked.error()));
  }

 private:
  Invoke invoke_;
};

// The policy decides on the main thread, where questions are put.
void request_permission(Invoke invoke) {
  const Webview webview = invoke.message.webview;
  const PermissionRequest request = notifications_for(invoke);
  // The closure copies the invoke, which leaves the resolver here usable for the rejection below
  // when posting fails.
  auto posted = webview.app_handle().runtime()->run_on_main_thread([invoke, request]() mutable {
    const Webview& caller = invoke.message.webview;
    PermissionReply reply(std::make_unique<InvokeTarget>(invoke));
    caller.manager()->webviews().permission_policy.decide(caller, request, std::move(reply));
  });
  if (!posted) invoke.resolver.reject_error(Error(posted.error()));
}

constexpr Command kCommands[] = {
    {"is_permission_granted", Runs::at_once, is_permission_granted},
    {"notify", Runs::at_once, notify},
};

}  // namespace

std::unique_ptr<Plugin> notification_plugin() {
  PluginBuilder builder("notification");
  builder.invoke_handler([](Invoke invoke) {
    // This command stays out of the table because its answer comes later, through the resolver;
    // returning true only says that the command was taken.
    if (invoke.message.command != "request_permission") return run_command(kCommands, std::move(invoke));
    request_permission(std::move(invoke));
    return true;
  });
  return builder.build();
}

}  // namespace corvel
