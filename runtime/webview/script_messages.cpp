/*
 * Delivers what a page posts on the "ipc" channel to the view's `ipc_handler`, together with the
 * page's address. `connect_script_messages` sets up both ends, the native handler and the page
 * script, and `on_message` filters each message before passing it on.
 */
#include "runtime/webview/script_messages.h"

#include "runtime/webview/ipc_object_script.h"
#include "runtime/log.h"
#include "runtime/native_data.h"
#include "runtime/webview/page_opened_view.h"
#include "runtime/url_check.h"

namespace corvel {
namespace {

void on_message(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  // A pop-up's page posts here too, and WebKit does not say which page posted: acting on the
  // message would lend it this view's address and rights.
  if (shared_with_page_opened_views(manager)) {
    log::warn("corvel_runtime_webkit",
              "dropped a page message: pages this page opened share its message channel, so its sender is unknown");
    return;
  }
  WebviewNative* native = WebviewNative::of(view);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // Messages without a receiver, and a posted `undefined`, are dropped silently.
  if (!native || !native->handlers.ipc_handler || !value || jsc_value_is_undefined(value)) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (!parses_as_url(uri)) return;
  char* body = jsc_value_to_string(value);
  // Values other than strings arrive in their JavaScript string form. The text is freed right
  // after the call.
  native->handlers.ipc_handler(native->detached, uri, body ? body : "");
  g_free(body);
}

}  // namespace

void connect_script_messages(WebKitWebView* view, WebKitUserContentManager* manager) {
  webkit_user_content_manager_register_script_message_handler(manager, "ipc");
  // Tied to the view, because the manager can outlive it and `on_message` uses the view pointer.
  g_signal_connect_object(manager, "script-message-received::ipc", G_CALLBACK(on_message), view, GConnectFlags(0));
  // Only the top frame gets this script, at document start, before the page's own scripts could
  // look for the object.
  WebKitUserScript* script = webkit_user_script_new(kIpcObjectScript.data(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace corvel
