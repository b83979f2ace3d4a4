/*
 * Translates WebKit's permission signals into `PermissionRequest` values for the handlers stored
 * in the view's `WebviewNative`, and carries their answers back. For a request, `on_permission`
 * works out kind and origin, lets an open frame ask override the origin, and passes on a reply
 * built around `WebKitTarget`, which can answer later or put the question to the user. State
 * queries are finished before their signal handler returns. Separately, a web context receives the
 * stored notification decisions when it emits its signal for them.
 */
#include "runtime/webview/permissions.h"

#include <memory>
#include <string>

#include "runtime/dialogs/permission_question.h"
#include "runtime/webview/permission_frames.h"

namespace corvel {
namespace {

// The display test comes first, so a screen capture is reported as such whatever the camera and
// microphone tests would say.
PermissionKind media_kind(WebKitUserMediaPermissionRequest* media) {
  if (webkit_user_media_permission_is_for_display_device(media)) return PermissionKind::ScreenCapture;
  const bool camera = webkit_user_media_permission_is_for_video_device(media);
  const bool microphone = webkit_user_media_permission_is_for_audio_device(media);
  if (camera && microphone) return PermissionKind::CameraAndMicrophone;
  // Microphone is also the result when neither device test holds.
  return camera ? PermissionKind::Camera : PermissionKind::Microphone;
}

// Tells requests apart by their GObject type. Camera, microphone and screen share one type, so
// `media_kind` separates those.
PermissionKind permission_kind(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return PermissionKind::Notifications;
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return PermissionKind::Geolocation;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) return media_kind(WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request));
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return PermissionKind::ClipboardRead;
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return PermissionKind::DeviceInfo;
  if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) return PermissionKind::MediaKeys;
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return PermissionKind::PointerLock;
  if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) return PermissionKind::StorageAccess;
  return PermissionKind::Other;
}

// The names navigator.permissions.query knows; the rest are not asked of the user here.
PermissionKind queried_kind(const char* name) {
  // A `std::string` must not be built from null, so a missing name is replaced first; it ends as
  // `Other`.
  const std::string n = name ? name : "";
  // "push" is treated as the same permission as notifications.
  if (n == "notifications" || n == "push") return PermissionKind::Notifications;
  if (n == "geolocation") return PermissionKind::Geolocation;
  if (n == "camera") return PermissionKind::Camera;
  if (n == "microphone") return PermissionKind::Microphone;
  if (n == "clipboard-read") return PermissionKind::ClipboardRead;
  if (n == "display-capture") return PermissionKind::ScreenCapture;
  if (n == "storage-access") return PermissionKind::StorageAccess;
  return PermissionKind::Other;
}

// Gives "null" both for a missing origin and for one without a text form. The origin is only read:
// releasing it is left to the caller.
std::string origin_text(WebKitSecurityOrigin* origin) {
  gchar* text = origin ? webkit_security_origin_to_string(origin) : nullptr;
  std::string result = text ? text : "null";
  g_free(text);
  return result;
}

// WebKit's requests carry no origin: the page that asked is the one the view shows.
std::string view_origin(WebKitWebView* view) {
  // A view without an address yet yields the origin "null".
  const char* uri = webkit_web_view_get_uri(view);
  WebKitSecurityOrigin* origin = uri ? webkit_security_origin_new_for_uri(uri) : nullptr;
  std::string text = origin_text(origin);
  if (origin) webkit_security_origin_unref(origin);
  return text;
}

// The web engine's request, answered once; asking keeps it until the user answers.
class WebKitTarget : public PermissionReply::Target {
 public:
  // Holds a strong reference to the request, since the answer may come after the signal handler
  // has returned, but only a weak one to the view, so that an unanswered request does not keep the
  // view alive.
  WebKitTarget(WebKitWebView* view, WebKitPermissionRequest* request, PermissionRequest asked)
      : request_(WEBKIT_PERMISSION_REQUEST(g_object_ref(request))), asked_(std::move(asked)) {
    // GLib keeps track of the address of a `GWeakRef`, so this object must stay where it was
    // built; the destructor clears the reference.
    g_weak_ref_init(&view_, view);
  }
  ~WebKitTarget() override {
    g_weak_ref_clear(&view_);
    g_object_unref(request_);
  }
  void answer(bool allowed) override {
    if (allowed) {
      webkit_permission_request_allow(request_);
    } else {
      webkit_permission_request_deny(request_);
    }
  }
  void ask(std::function<void(bool)> then) override {
    // Gives a strong reference, or null once the view is gone. It keeps the view alive through the
    // call below and is released at the end.
    auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&view_));
    // Without a view there is nowhere to show the question, so the request is denied.
    if (!view) return answer(false);
    // The callback gets its own reference because this target may be destroyed before the user
    // answers. The callback releases it, so it has to run exactly once.
    WebKitPermissionRequest* request = WEBKIT_PERMISSION_REQUEST(g_object_ref(request_));
    ask_permission_question(view, asked_.kind, asked_.origin, [request, then = std::move(then)](bool allowed) {
      if (allowed) {
        webkit_permission_request_allow(request);
      } else {
        webkit_permission_request_deny(request);
      }
      g_object_unref(request);
      // Runs after WebKit has its answer; the caller may have passed an empty function.
      if (then) then(allowed);
    });
    g_object_unref(view);
  }

 private:
  GWeakRef view_;
  WebKitPermissionRequest* request_;
  PermissionRequest asked_;
};

gboolean on_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  WebviewNative* native = WebviewNative::of(view);
  // FALSE leaves the request to WebKit's default handling.
  if (!native || !native->handlers.permission_handler) return FALSE;
  // Starts from the assumption that the main frame asked; the frame check below may correct that.
  PermissionRequest asked{permission_kind(request), view_origin(view), true};
  // For example, a subframe's `getUserMedia` leaves a "media" ask, and a `Camera` request maps to
  // the same word: the request then carries the frame's origin and is marked as not from the main
  // frame.
  if (auto frame = take_frame_ask(view, asked.kind)) {
    asked.origin = std::move(*frame);
    asked.main_frame = false;
  }
  // The target takes its own copy of `asked`, which is a local here and may be needed long after
  // this returns.
  PermissionReply reply(std::make_unique<WebKitTarget>(view, request, asked));
  native->handlers.permission_handler(asked, std::move(reply));
  // TRUE tells WebKit the request is taken care of, even if the reply is still open.
  return TRUE;
}

WebKitPermissionState webkit_state(PermissionState state) {
  switch (state) {
    case PermissionState::Granted: return WEBKIT_PERMISSION_STATE_GRANTED;
    case PermissionState::Denied: return WEBKIT_PERMISSION_STATE_DENIED;
    case PermissionState::Prompt: break;
  }
  return WEBKIT_PERMISSION_STATE_PROMPT;
}

gboolean on_query(WebKitWebView* view, WebKitPermissionStateQuery* query, gpointer) {
  WebviewNative* native = WebviewNative::of(view);
  if (!native || !native->handlers.permission_state_handler) return FALSE;
  const std::string origin = origin_text(webkit_permission_state_query_get_security_origin(query));
  // Unlike a request, a query carries its origin. It counts as the main frame's when that equals
  // the view's origin, so a frame of the same origin counts as well.
  PermissionRequest asked{queried_kind(webkit_permission_state_query_get_name(query)), origin,
                          origin == view_origin(view)};
  webkit_permission_state_query_finish(query, webkit_state(native->handlers.permission_state_handler(asked)));
  return TRUE;
}

// Entries WebKit makes no origin of are skipped. Prepending and reversing once keeps the order
// without walking the list for each entry. The caller owns the list and its origins.
GList* origin_list(const std::vector<std::string>& origins) {
  GList* list = nullptr;
  for (const std::string& origin : origins) {
    if (WebKitSecurityOrigin* o = webkit_security_origin_new_for_uri(origin.c_str())) list = g_list_prepend(list, o);
  }
  return g_list_reverse(list);
}

void on_initialize_notifications(WebKitWebContext* context, gpointer data) {
  auto& decisions = *static_cast<std::function<NotificationDecisions()>*>(data);
  // Called when the signal fires rather than at connection, so it gives the decisions as they are
  // then.
  NotificationDecisions kept = decisions();
  GList* allowed = origin_list(kept.allowed);
  GList* denied = origin_list(kept.denied);
  webkit_web_context_initialize_notification_permissions(context, allowed, denied);
  // The lists still belong to this function after the call, so both are freed along with their
  // origins.
  g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
  g_list_free_full(denied, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

// Run by GLib when the signal connection goes away, which ends the life of the function allocated
// for it.
void delete_decisions(gpointer data, GClosure*) { delete static_cast<std::function<NotificationDecisions()>*>(data); }

}  // namespace

void connect_permission_handlers(WebKitWebView* view, const WebviewNative& native) {
  if (native.handlers.permission_handler) {
    // Frame tracking is set up only where requests are handled, as `on_permission` alone consumes
    // the asks.
    watch_permission_frames(view);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission), nullptr);
  }
  if (native.handlers.permission_state_handler)
    g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query), nullptr);
}

// The function is moved to the heap because the connection outlives this call. An empty one
// connects nothing.
void connect_notification_decisions(WebKitWebContext* context, std::function<NotificationDecisions()> decisions) {
  if (!decisions) return;
  g_signal_connect_data(context, "initialize-notification-permissions", G_CALLBACK(on_initialize_notifications),
                        new std::function<NotificationDecisions()>(std::move(decisions)), delete_decisions,
                        GConnectFlags(0));
}

}  // namespace corvel
