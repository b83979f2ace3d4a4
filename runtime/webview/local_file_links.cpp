#include "runtime/webview/local_file_links.h"

#include <string>
#include <string_view>

#include "runtime/log.h"

namespace corvel {
namespace {

constexpr const char* kHandler = "corvel-local-file-link";

// Pages of local files may link to each other; only web pages' links are refused.
constexpr std::string_view kScript = R"(
if (location.protocol !== 'file:') {
  addEventListener('click', (event) => {
    const link = event.target instanceof Element ? event.target.closest('a[href]') : null;
    if (link && link.protocol === 'file:') {
      window.webkit.messageHandlers['corvel-local-file-link'].postMessage(String(link.href));
    }
  }, true);
}
)";

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!value || !jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  std::string url = text ? text : "";
  g_free(text);
  // Only what the script reports: the page may post anything here, so nothing else is believed.
  if (url.rfind("file:", 0) != 0) return;
  // Without query and fragment, as every logged address.
  log::warn("corvel_runtime_webkit",
            "refused to open `" + url.substr(0, url.find_first_of("?#")) + "`: a web page opens no local file");
}

}  // namespace

void watch_local_file_links(WebKitWebView* view, WebKitUserContentManager* manager) {
  webkit_user_content_manager_register_script_message_handler(manager, kHandler);
  g_signal_connect_object(manager, (std::string("script-message-received::") + kHandler).c_str(),
                          G_CALLBACK(on_message), view, GConnectFlags(0));
  WebKitUserScript* script = webkit_user_script_new(std::string(kScript).c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace corvel
