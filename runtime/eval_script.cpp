#include "runtime/eval_script.h"

#include "runtime/log.h"
#include "runtime/native_data.h"

namespace corvel {
namespace {

void on_evaluated(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value) g_object_unref(value);
  if (!error) return;
  // Scripts whose last value cannot be handed back (a Promise, a function) ran all the same: that
  // is the normal case of delivery scripts, not a failure.
  if (g_error_matches(error, WEBKIT_JAVASCRIPT_ERROR, WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT)) {
    log::debug("corvel_runtime_webkit", error->message);
  } else {
    log::error("corvel_runtime_webkit", error->message);
  }
  g_error_free(error);
}

}  // namespace

void evaluate_now(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, on_evaluated, nullptr);
}

void eval_script(WebKitWebView* view, std::string script) {
  WebviewNative* native = WebviewNative::of(view);
  if (native && native->pending_scripts) {
    native->pending_scripts->push_back(std::move(script));
    return;
  }
  evaluate_now(view, script);
}

void flush_pending_scripts(WebKitWebView* view) {
  WebviewNative* native = WebviewNative::of(view);
  if (!native || !native->pending_scripts) return;
  std::vector<std::string> scripts = std::move(*native->pending_scripts);
  native->pending_scripts.reset();
  for (const std::string& script : scripts) evaluate_now(view, script);
}

}  // namespace corvel
