#pragma once
// The application's say on what pages may use (notifications, location, camera, ...). Every
// request of every webview reaches the policy with its kind, its origin and whether the main
// frame asked; permission-state reads (navigator.permissions.query) are answered by the same
// policy, so that a page sees what was decided. An application that sets none gets the default
// policy, which refuses every request without asking.
#include <functional>
#include <memory>
#include <string>

#include "runtime/pending.h"

namespace corvel {

class AppManager;
class Webview;

/// What pages may use. `decide` is called on the main thread; the other two may be called from
/// any thread (the notification commands read the state where their invoke arrives).
struct PermissionPolicy {
  /// Answers a page's request through `reply`: at once, or by putting the question to the user
  /// (`reply.ask`), whose answer the callback then hears (to remember it, say).
  std::function<void(const Webview&, const PermissionRequest&, PermissionReply)> decide;
  /// What a page reading the permission's state is told, without asking anyone.
  std::function<PermissionState(const Webview&, const PermissionRequest&)> state;
  /// Notification decisions kept from earlier runs, so a page sees them before it asks.
  std::function<NotificationDecisions(AppManager&)> kept_notification_decisions;
};

/// Refuses every request without a question; reads say "prompt" until the page asks.
PermissionPolicy default_permission_policy();

/// The web engine's name of a permission kind ("notifications", "camera-and-microphone", ...).
const char* permission_kind_name(PermissionKind kind);

// Connects the policy (the application's, or the default) to the pending webview. A handler of
// the webview's own builder is asked first; an answer other than default is final.
void install_permission_handlers(const std::shared_ptr<AppManager>& manager, PendingWebview& pending,
                                 std::function<PermissionAnswer(const PermissionRequest&)> own);

}  // namespace corvel
