/*
 * Responds to the end of a view's web process by clearing what the dead page had pending,
 * informing the webview's handlers and then bringing a page back. The signal handler relies on the
 * native record attached to the view and does nothing when there is none or it is marked
 * destroyed. The load-committed handler runs before the termination handler, whose optional answer
 * picks between loading another page and reloading.
 */
#include "runtime/webview/web_process_termination.h"

#include "runtime/log.h"
#include "runtime/native_data.h"
#include "runtime/scheme/scheme_request.h"

namespace corvel {
namespace {

constexpr const char* kTarget = "corvel_runtime_webkit";

std::string document_of(const char* url) {
  std::string text = url ? url : "";
  return text.substr(0, text.find_first_of("?#"));
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  WebviewNative* native = WebviewNative::of(view);
  if (!native || native->destroyed) return;
  const char* uri = webkit_web_view_get_uri(view);
  WebProcessTermination termination{termination_reason(reason), uri ? uri : ""};
  // The page is gone: what it left open here goes as it would on a navigation.
  release_parked_requests(view);
  native->callback_batch.clear();
  if (native->handlers.load_committed_handler) native->handlers.load_committed_handler();

  std::optional<std::string> page;
  // A missing handler and a handler that names no page both leave this empty, which leads to the
  // reload below.
  if (native->handlers.web_process_terminated_handler) page = native->handlers.web_process_terminated_handler(termination);
  const std::string what = "the web process of `" + native->detached.label + "` " +
                           termination_words(termination.reason) + " while it showed " + document_of(uri);
  if (page) {
    log::warn(kTarget, what + "; showing " + document_of(page->c_str()));
    webkit_web_view_load_uri(view, page->c_str());
  } else {
    log::warn(kTarget, what + "; reloading it");
    webkit_web_view_reload(view);
  }
}

}  // namespace

// A reason not listed here counts as Crashed.
WebProcessTermination::Reason termination_reason(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return WebProcessTermination::Reason::ExceededMemoryLimit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return WebProcessTermination::Reason::TerminatedByEngine;
    case WEBKIT_WEB_PROCESS_CRASHED: break;
  }
  return WebProcessTermination::Reason::Crashed;
}

const char* termination_words(WebProcessTermination::Reason reason) {
  switch (reason) {
    case WebProcessTermination::Reason::Crashed: return "crashed";
    case WebProcessTermination::Reason::ExceededMemoryLimit: return "exceeded its memory limit";
    case WebProcessTermination::Reason::TerminatedByEngine: return "was stopped by the application";
  }
  return "crashed";
}

void connect_web_process_termination(WebKitWebView* view) {
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
}

}  // namespace corvel
