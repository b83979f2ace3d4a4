#include "runtime/webview/eval_script.h"

#include <vector>

#include "runtime/log.h"
#include "runtime/loop/loop_turn_end.h"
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

// Every callback in a block of its own, run in order as a case of one switch; one that throws
// leaves the rest running: the loop enters the switch again at the next case. The first error is
// thrown again at the end, so the page reports it as it would a lone script's. One try for the
// batch: JavaScriptCore compiles a try block per callback at about twice the cost of the call.
std::string batch_script(const std::vector<std::string>& scripts) {
  size_t size = 256;
  for (const std::string& script : scripts) size += script.size() + 48;
  std::string out;
  out.reserve(size);
  out += "{ let __corvel_next__ = 0, __corvel_error__; for (;;) { try { switch (__corvel_next__) {\n";
  for (size_t i = 0; i < scripts.size(); ++i) {
    out += "case ";
    out += std::to_string(i);
    out += ": ++__corvel_next__; {\n";
    out += scripts[i];
    out += "\n}\n";
  }
  out += "} break } catch (e) { if (__corvel_error__ === undefined) __corvel_error__ = [e] } }\n";
  out += "if (__corvel_error__) throw __corvel_error__[0] }";
  return out;
}

// Callback deliveries ignore failures, so they ask for no result: a result would be rebuilt as
// a script value in this process for every evaluation.
void evaluate_ignoring_result(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

// Where callback scripts go: straight to the page, or, before the first commit, to the waiting
// list behind what is already there.
void deliver_callbacks(WebKitWebView* view, WebviewNative& native, std::vector<std::string> scripts) {
  if (scripts.empty()) return;
  if (native.pending_scripts) {
    for (std::string& script : scripts) native.pending_scripts->push_back(std::move(script));
    return;
  }
  if (scripts.size() == 1) return evaluate_ignoring_result(view, scripts.front());
  evaluate_ignoring_result(view, batch_script(scripts));
}

void flush_callback_batch(WebKitWebView* view, WebviewNative& native) {
  std::vector<std::string> scripts = std::move(native.callback_batch);
  native.callback_batch.clear();
  deliver_callbacks(view, native, std::move(scripts));
}

// The end of the loop turn in which callback scripts started to come.
void on_turn_end(gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  if (WebviewNative* native = WebviewNative::of(view)) {
    native->callback_turn_open = false;
    if (!native->destroyed) flush_callback_batch(view, *native);
  }
  g_object_unref(view);
}

}  // namespace

void evaluate_now(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, on_evaluated, nullptr);
}

void eval_callback_script(WebKitWebView* view, std::string script) {
  WebviewNative* native = WebviewNative::of(view);
  if (!native) return evaluate_ignoring_result(view, script);
  if (!native->callback_turn_open) {
    // The first of a turn goes at once, so a lone answer waits for nothing; those that follow
    // in the same turn are collected until it ends.
    native->callback_turn_open = true;
    at_loop_turn_end(on_turn_end, g_object_ref(view));
    std::vector<std::string> first;
    first.push_back(std::move(script));
    return deliver_callbacks(view, *native, std::move(first));
  }
  native->callback_batch.push_back(std::move(script));
}

void eval_script(WebKitWebView* view, std::string script) {
  WebviewNative* native = WebviewNative::of(view);
  if (native) flush_callback_batch(view, *native);
  if (native && native->pending_scripts) {
    native->pending_scripts->push_back(std::move(script));
    return;
  }
  evaluate_now(view, script);
}

void flush_pending_scripts(WebKitWebView* view) {
  WebviewNative* native = WebviewNative::of(view);
  if (!native || !native->pending_scripts) return;
  flush_callback_batch(view, *native);
  std::vector<std::string> scripts = std::move(*native->pending_scripts);
  native->pending_scripts.reset();
  for (const std::string& script : scripts) evaluate_now(view, script);
}

}  // namespace corvel
