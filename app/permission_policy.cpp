/*
 * Answers permission requests from the asking origin, frame and kind, together with the decisions
 * kept on disk. sign_in_permissions builds three callbacks that share one Store; each reads it
 * through Store::with, which loads the file on first use and holds the lock while
 * choose_permission or permission_state looks at the decisions. When the user answers a question
 * that is to be remembered, the reply's callback hands the answer to Store::keep, which updates
 * memory and file.
 */
#include "app/permission_policy.h"

#include <filesystem>
#include <mutex>
#include <optional>

#include "engine/app_manager.h"
#include "runtime/log.h"
#include "engine/manager/webview_preparation.h"
#include "engine/webview/webview.h"

namespace nuvel {
namespace {

using corvel::PermissionKind;
using corvel::PermissionRequest;
using corvel::PermissionState;

bool asked_once(PermissionKind kind) {
  return kind == PermissionKind::Notifications || kind == PermissionKind::Geolocation ||
         kind == PermissionKind::ClipboardRead;
}

bool asked_each_time(PermissionKind kind) {
  return kind == PermissionKind::Camera || kind == PermissionKind::Microphone ||
         kind == PermissionKind::CameraAndMicrophone || kind == PermissionKind::ScreenCapture;
}

// All three conditions must hold. A kind that is in neither list above fails the last one and is
// refused even for a listed origin.
bool may_ask(const TrustedOrigins& trusted, const PermissionRequest& request) {
  return request.main_frame && trusted.contains(request.origin) &&
         (asked_once(request.kind) || asked_each_time(request.kind));
}

// The decisions and their file, read when first needed (the data directory is known then).
class Store {
 public:
  explicit Store(bool forget) : forget_(forget) {}

  // Runs f on the loaded decisions with the mutex held. The mutex is not recursive, so f must not
  // call with or keep on the same Store. The plain auto return type drops references, so the
  // caller gets a value and not a view into kept_.
  template <class F>
  auto with(corvel::AppManager& manager, F&& f) {
    std::lock_guard lock(mutex_);
    load(manager);
    return f(kept_);
  }
  // Does not load the file itself: decide goes through with before it asks, so loading has been
  // tried by the time an answer arrives. Without a file, or when saving fails, the decision still
  // holds in memory for this run.
  void keep(PermissionKind kind, const std::string& origin, bool allowed) {
    std::lock_guard lock(mutex_);
    kept_.keep(kind, origin, allowed);
    std::string error;
    if (file_ && !kept_.save(*file_, &error)) corvel::log::warn("nuvel::permissions", "could not keep a decision: " + error);
  }

 private:
  void load(corvel::AppManager& manager) {
    if (loaded_) return;
    // Set before the attempt, so a missing data directory is warned about once and not looked up
    // again on every request.
    loaded_ = true;
    auto dir = corvel::local_data_dir(manager);
    if (!dir) {
      corvel::log::warn("nuvel::permissions", "decisions are not kept: no data directory");
      return;
    }
    file_ = *dir / "permissions";
    std::error_code ignored;
    // Has to come before the load below, which would otherwise bring the old decisions back. A
    // file that does not exist is no problem here.
    if (forget_) std::filesystem::remove(*file_, ignored);
    std::vector<std::string> problems;
    kept_ = corvel::KeptPermissions::load(*file_, &problems);
    for (const std::string& problem : problems) corvel::log::warn("nuvel::permissions", file_->string() + ": " + problem);
  }

  std::mutex mutex_;
  bool forget_;
  bool loaded_ = false;
  // Stays empty when there is no data directory; keep then skips saving.
  std::optional<std::filesystem::path> file_;
  corvel::KeptPermissions kept_;
};

}  // namespace

PermissionChoice choose_permission(const TrustedOrigins& trusted, const corvel::KeptPermissions& kept,
                                   const PermissionRequest& request) {
  if (!may_ask(trusted, request)) return PermissionChoice::Refuse;
  // Kinds asked each time return before the lookup, so a kept entry for one of them would have no
  // effect.
  if (asked_each_time(request.kind)) return PermissionChoice::Ask;
  if (auto decided = kept.find(request.kind, request.origin))
    return *decided ? PermissionChoice::Allow : PermissionChoice::Refuse;
  return PermissionChoice::AskAndKeep;
}

PermissionState permission_state(const TrustedOrigins& trusted, const corvel::KeptPermissions& kept,
                                 const PermissionRequest& request) {
  if (!may_ask(trusted, request)) return PermissionState::Denied;
  if (asked_each_time(request.kind)) return PermissionState::Prompt;
  auto decided = kept.find(request.kind, request.origin);
  if (!decided) return PermissionState::Prompt;
  if (*decided) return PermissionState::Granted;
  // A kept refusal of geolocation reads Denied and one of notifications reads Prompt, while
  // choose_permission returns Refuse for both.
  return request.kind == PermissionKind::Notifications ? PermissionState::Prompt : PermissionState::Denied;
}

corvel::Result<corvel::PermissionPolicy, std::string> sign_in_permissions(bool forget) {
  auto origins = trusted_origins(NUVEL_REMOTE_URL, NUVEL_ALLOWED_PROVIDER_ORIGINS);
  if (!origins) return corvel::fail(origins.error());
  // Shared because the callbacks, and any question still open, each need the store for as long as
  // they live.
  auto store = std::make_shared<Store>(forget);
  corvel::PermissionPolicy policy;
  policy.decide = [trusted = *origins, store](const corvel::Webview& webview, const PermissionRequest& request,
                                              corvel::PermissionReply reply) {
    // The choice is made under the lock and the lock is released before replying, so an answer
    // that calls keep at once does not deadlock.
    PermissionChoice choice = store->with(*webview.manager(), [&](const corvel::KeptPermissions& kept) {
      return choose_permission(trusted, kept, request);
    });
    switch (choice) {
      case PermissionChoice::Refuse: return reply.deny();
      case PermissionChoice::Allow: return reply.allow();
      case PermissionChoice::Ask: return reply.ask();
      case PermissionChoice::AskAndKeep:
        // The request is captured by copy, since the answer may come after this call has returned.
        return reply.ask([store, request](bool allowed) { store->keep(request.kind, request.origin, allowed); });
    }
  };
  policy.state = [trusted = *origins, store](const corvel::Webview& webview, const PermissionRequest& request) {
    return store->with(*webview.manager(),
                       [&](const corvel::KeptPermissions& kept) { return permission_state(trusted, kept, request); });
  };
  policy.kept_notification_decisions = [store](corvel::AppManager& manager) {
    return store->with(manager, [](const corvel::KeptPermissions& kept) { return kept.notifications(); });
  };
  return policy;
}

}  // namespace nuvel
