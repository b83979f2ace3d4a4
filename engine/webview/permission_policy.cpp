/*
 * Connects a webview that is still pending to the application's permission policy. Three callbacks
 * are put on it: one for requests, one for state reads and one for notification decisions kept
 * from earlier runs. Each holds the manager weakly and reads the policy when it is called. The
 * request and state callbacks share one record of refused notification origins: the first fills it
 * through a wrapped reply, the second consults it when the policy says "prompt".
 */
#include "engine/webview/permission_policy.h"

#include <mutex>
#include <set>
#include <utility>

#include "engine/app_manager.h"
#include "engine/webview/webview.h"

namespace corvel {
namespace {

// Once a page was refused notifications, the web engine tells it "denied" until it reloads;
// reads of the state must then agree, whatever the policy says before any request.
class NotificationRefusals {
 public:
  // The latest answer wins: an allow takes the origin out again, and repeating an answer changes
  // nothing, since the origins are a set.
  void note(const std::string& origin, bool allowed) {
    std::lock_guard lock(mutex_);
    if (allowed) {
      refused_.erase(origin);
    } else {
      refused_.insert(origin);
    }
  }
  bool refused(const std::string& origin) const {
    std::lock_guard lock(mutex_);
    return refused_.count(origin) != 0;
  }

 private:
  // Requests are decided on the main thread while state reads may come from any thread, hence the
  // lock; `mutable` lets the const read take it.
  mutable std::mutex mutex_;
  std::set<std::string> refused_;
};

// Passes the answer on, noting notification refusals on the way.
class NotingTarget : public PermissionReply::Target {
 public:
  NotingTarget(PermissionReply inner, std::shared_ptr<NotificationRefusals> refusals, std::string origin)
      : inner_(std::move(inner)), refusals_(std::move(refusals)), origin_(std::move(origin)) {}
  void answer(bool allowed) override {
    // Noted before the answer goes on, so that a state read made on hearing it already finds the
    // refusal.
    refusals_->note(origin_, allowed);
    allowed ? inner_.allow() : inner_.deny();
  }
  void ask(std::function<void(bool)> then) override {
    // The callback owns its own copies of the record pointer and the origin, so it does not depend
    // on this target still existing when the answer comes. An empty `then` is allowed.
    inner_.ask([refusals = refusals_, origin = origin_, then = std::move(then)](bool allowed) {
      refusals->note(origin, allowed);
      if (then) then(allowed);
    });
  }

 private:
  PermissionReply inner_;
  std::shared_ptr<NotificationRefusals> refusals_;
  std::string origin_;
};

}  // namespace

PermissionPolicy default_permission_policy() {
  return {[](const Webview&, const PermissionRequest&, PermissionReply reply) { reply.deny(); },
          [](const Webview&, const PermissionRequest&) { return PermissionState::Prompt; },
          [](AppManager&) { return NotificationDecisions{}; }};
}

const char* permission_kind_name(PermissionKind kind) {
  switch (kind) {
    case PermissionKind::Notifications: return "notifications";
    case PermissionKind::Geolocation: return "geolocation";
    case PermissionKind::Camera: return "camera";
    case PermissionKind::Microphone: return "microphone";
    case PermissionKind::CameraAndMicrophone: return "camera-and-microphone";
    case PermissionKind::ScreenCapture: return "screen-capture";
    case PermissionKind::ClipboardRead: return "clipboard-read";
    case PermissionKind::DeviceInfo: return "device-info";
    case PermissionKind::MediaKeys: return "media-keys";
    case PermissionKind::PointerLock: return "pointer-lock";
    case PermissionKind::StorageAccess: return "storage-access";
    case PermissionKind::Other: break;
  }
  return "other";
}

void install_permission_handlers(const std::shared_ptr<AppManager>& manager, PendingWebview& pending,
                                 std::function<PermissionAnswer(const PermissionRequest&)> own) {
  std::weak_ptr<AppManager> weak = manager;
  const std::string label = pending.label;
  auto refusals = std::make_shared<NotificationRefusals>();
  pending.permission_handler = [weak, label, refusals, own = std::move(own)](const PermissionRequest& request,
                                                                              PermissionReply reply) {
    if (own) {
      PermissionAnswer answer = own(request);
      if (answer == PermissionAnswer::Allow) return reply.allow();
      if (answer == PermissionAnswer::Deny) return reply.deny();
    }
    auto m = weak.lock();
    // Found by label on each request, because at install time the webview is only pending. Once
    // the manager or the webview is gone, the request is refused.
    auto webview = m ? m->webviews().get(label) : std::nullopt;
    if (!webview) return reply.deny();
    if (request.kind == PermissionKind::Notifications)
      reply = PermissionReply(std::make_unique<NotingTarget>(std::move(reply), refusals, request.origin));
    m->webviews().permission_policy.decide(*webview, request, std::move(reply));
  };
  pending.permission_state_handler = [weak, label, refusals](const PermissionRequest& request) {
    auto m = weak.lock();
    auto webview = m ? m->webviews().get(label) : std::nullopt;
    if (!webview) return PermissionState::Denied;
    PermissionState state = m->webviews().permission_policy.state(*webview, request);
    // Only Prompt is overridden: for a refused origin it becomes Denied, while any other state the
    // policy gives is passed on unchanged.
    if (request.kind == PermissionKind::Notifications && state == PermissionState::Prompt &&
        refusals->refused(request.origin))
      return PermissionState::Denied;
    return state;
  };
  pending.notification_decisions = [weak] {
    auto m = weak.lock();
    return m ? m->webviews().permission_policy.kept_notification_decisions(*m) : NotificationDecisions{};
  };
}

}  // namespace corvel
