/*
 * Connects WebKitGTK signals of web views and their contexts to the callbacks kept in each view's
 * WebviewNative. The signals carry no user data; handlers find the native data again through
 * native_of and tolerate its absence. The callbacks' return values decide navigations, new windows
 * and downloads, while load events drive the work that waits for a commit. Downloads are announced
 * by the context and led back to the view that owns them. When a view is destroyed, its native
 * data is marked and its parked requests are released.
 */
#include "runtime/webview/webview_handlers.h"

#include "runtime/desktop/desktop_notifications.h"
#include "runtime/webview/eval_script.h"
#include "runtime/webview/load_failure.h"
#include "runtime/webview/page_notice.h"
#include "runtime/webview/permissions.h"
#include "runtime/loop/user_input.h"
#include "runtime/runtime_context.h"
#include "runtime/scheme/scheme_request.h"
#include "runtime/url_check.h"

namespace corvel {
namespace {

WebviewNative* native_of(WebKitWebView* view) { return WebviewNative::of(view); }

// There is no default label, so compiler warnings can point out an enumerator without a case. The
// return after the switch covers a value outside the enumerators, which a C enum can hold.
NavigationType navigation_type(WebKitNavigationAction* action) {
  switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return NavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return NavigationType::FormResubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_OTHER: return NavigationType::Other;
  }
  return NavigationType::Other;
}

// The uri is a parameter because on_create may have replaced an empty one with about:blank. The
// source is the page the view shows now; a view that has loaded nothing has no URI and gives an
// empty string.
NavigationAction navigation_action(WebKitWebView* view, WebKitNavigationAction* action, const char* uri) {
  const char* source = webkit_web_view_get_uri(view);
  NavigationType type = navigation_type(action);
  // The fields are filled by position, so this order must stay in step with the declaration of
  // NavigationAction.
  return {uri,  source ? source : "", bool(webkit_navigation_action_is_user_gesture(action)),
          type == NavigationType::LinkClicked, type, bool(webkit_navigation_action_is_redirect(action)),
          user_input_serial()};
}

// TRUE tells WebKit that the decision was made here, FALSE leaves it to the default handling. Only
// navigation actions are judged; a new-window request falls through and reaches on_create through
// the create signal.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebviewNative* native = native_of(view);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  if (!native || !uri) return FALSE;
  if (!parses_as_url(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  if (native->handlers.navigation_handler(navigation_action(view, action, uri))) {
    webkit_policy_decision_use(decision);
  } else {
    note_engine_interruption(view);
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

// The web view of the first webview of a window the engine created for the request.
GtkWidget* first_web_view(RuntimeContext& context, WindowId id) {
  WindowWrapper* window = context.windows.find_live(id);
  // The window can be gone, empty or left with a destroyed view by the time the handler has
  // answered. Null then tells WebKit that no view was made.
  if (!window || window->webviews.empty() || !window->webviews.front()->alive()) return nullptr;
  // The create signal takes over a reference to the widget it is given, so one is added here.
  // Without it WebKit would release a reference that belongs to somebody else.
  return GTK_WIDGET(g_object_ref(window->webviews.front()->view));
}

GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer) {
  WebviewNative* native = native_of(view);
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  // window.open() and window.open('') ask for an empty window, as HTML says: about:blank.
  if (uri && !*uri) uri = "about:blank";
  if (!native || !parses_as_url(uri)) return nullptr;
  // The handler runs inside the signal, and WebKit waits for a view as the result. With any answer
  // but Create the page gets no new window from here.
  NewWindowAnswer answer = native->handlers.new_window_handler(navigation_action(view, action, uri));
  if (answer.kind != NewWindowAnswer::Kind::Create) return nullptr;
  return first_web_view(*native->context, answer.window_id);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  WebviewNative* native = native_of(view);
  // At commit the new document has replaced the old one, so scripts flushed here run in the new
  // page and not in the one being left. This block does not depend on the native data, except for
  // the callback at its end, which runs after the flush and the release.
  if (event == WEBKIT_LOAD_COMMITTED) {
    close_page_notice(view);
    flush_pending_scripts(view);
    release_parked_requests(view);
    if (native && native->handlers.load_committed_handler) native->handlers.load_committed_handler();
  }
  if (!native || !native->handlers.on_page_load_handler) return;
  // The page load callback knows two states, so redirects and commits stop here.
  if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (!parses_as_url(uri)) return;
  native->handlers.on_page_load_handler(uri, event == WEBKIT_LOAD_STARTED ? PageLoadEvent::Started
                                                                          : PageLoadEvent::Finished);
}

// The page's `window.close()`. A window holding only this web view goes with it, so its records
// are released through the window's destruction like any other closed window.
void on_page_close(WebKitWebView* view, gpointer) {
  WebviewNative* native = native_of(view);
  WindowWrapper* window = native ? native->context->windows.find_live(native->window_cell->get()) : nullptr;
  // The window goes only if this view is its sole webview; otherwise destroying it would take the
  // other webviews down too. In that case, or without a live window, just the view's own widget is
  // destroyed.
  if (window && window->webviews.size() == 1 && window->webviews.front()->view == view) {
    gtk_widget_destroy(GTK_WIDGET(window->window));
    // Destroying the window has destroyed its child widgets as well, so view must not be touched
    // after this point.
    return;
  }
  gtk_widget_destroy(GTK_WIDGET(view));
}

void on_view_destroy(GtkWidget* widget, gpointer) {
  // The notice's weak pointer lives in the native data, which goes with the view.
  close_page_notice(WEBKIT_WEB_VIEW(widget));
  // GTK can emit destroy while references to the object are still held, so the native data may be
  // reached after the widget is destroyed. The flag lets such code tell.
  if (WebviewNative* native = native_of(WEBKIT_WEB_VIEW(widget))) native->destroyed = true;
  // A view destroyed before its load commits never gets to the release in on_load_changed, so its
  // requests are released here.
  release_parked_requests(WEBKIT_WEB_VIEW(widget));
}

// ---- downloads

const char* download_url(WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  return request ? webkit_uri_request_get_uri(request) : nullptr;
}

// A download that no web view started has no owner, and then none of the callbacks below is called
// for it.
WebviewNative* download_owner(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  return view ? native_of(view) : nullptr;
}

// The user's download directory may be unset, and then the home directory takes its place. A
// missing or empty suggestion becomes "download".
std::filesystem::path proposed_destination(const char* suggested) {
  const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::filesystem::path base = dir ? dir : g_get_home_dir();
  return base / (suggested && *suggested ? suggested : "download");
}

// FALSE leaves the choice of destination to WebKit, TRUE says it was dealt with here, by
// cancelling too. The destination is turned into a URI only after the handler has returned, so a
// handler that takes it by reference can redirect the download.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  WebviewNative* native = download_owner(download);
  if (!native || !native->handlers.download_started_handler) return FALSE;
  const char* url = download_url(download);
  std::filesystem::path destination = proposed_destination(suggested);
  if (!parses_as_url(url) || !native->handlers.download_started_handler(url, destination)) {
    webkit_download_cancel(download);
    return TRUE;
  }
  // The download is given a file URI here, not a path. The string is allocated by GLib and must be
  // freed; g_free accepts null.
  gchar* uri = g_filename_to_uri(destination.c_str(), nullptr, nullptr);
  if (uri) webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void report_completion(WebKitDownload* download, bool success) {
  WebviewNative* native = download_owner(download);
  if (!native || !native->handlers.download_completed_handler) return;
  const char* url = download_url(download);
  if (!parses_as_url(url)) return;
  // Stays empty if no destination was set before the download ended, or if the destination is no
  // file URI. The callback still runs, so it must cope with a missing path.
  std::optional<std::filesystem::path> path;
  if (const char* destination = webkit_download_get_destination(download)) {
    if (gchar* file = g_filename_from_uri(destination, nullptr, nullptr)) {
      path = file;
      g_free(file);
    }
  }
  native->handlers.download_completed_handler(url, path, success);
}

// Names a mark stored on the download object itself, so the mark disappears with the download and
// needs no table or cleanup.
constexpr const char* kFailedKey = "corvel-download-failed";

void on_download_failed(WebKitDownload* download, GError*, gpointer) {
  // Set before reporting, because the finished handler looks for it later. The 1 only makes the
  // pointer non-null; nothing is allocated.
  g_object_set_data(G_OBJECT(download), kFailedKey, GINT_TO_POINTER(1));
  report_completion(download, false);
}

// WebKit reports "finished" after "failed" too; a failed download is reported once.
void on_download_finished(WebKitDownload* download, gpointer) {
  if (!g_object_get_data(G_OBJECT(download), kFailedKey)) report_completion(download, true);
}

// The context announces a download before its destination is decided, so connecting the three
// handlers to the download at this point is early enough.
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  if (WebKitWebView* view = webkit_download_get_web_view(download)) note_engine_interruption(view);
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), nullptr);
}

}  // namespace

// Whether a navigation or new-window handler exists is checked once, here. on_decide_policy and
// on_create call theirs without another check, so these handlers must not be cleared while the
// view lives, and one added later is not connected. Load, failure and destroy handling is
// connected in every case.
void connect_page_handlers(WebKitWebView* view, const WebviewNative& native) {
  const PendingWebview& h = native.handlers;
  if (h.navigation_handler) g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  if (h.new_window_handler) g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
  connect_permission_handlers(view, native);
  show_web_notifications_on_desktop(view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  // A view its page opened closes with its window instead (page_opened_view).
  if (!h.attributes.opener) g_signal_connect(view, "close", G_CALLBACK(on_page_close), nullptr);
  connect_load_failure_handler(view);
  g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroy), nullptr);
}

// Call once per context: a second call would connect the handler again, and each download would be
// reported twice.
void connect_download_handlers(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace corvel
