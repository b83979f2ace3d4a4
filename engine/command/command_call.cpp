/*
 * Resolves the window or webview a command acts on, falling back to the caller's own when no label
 * is given, and turns a failed lookup into an error result.
 */
#include "engine/command/command_call.h"

namespace corvel {

EngineResult<Window> CommandCall::window() const {
  auto window = webview().window();
  if (!window) return fail(Error(Error::Kind::WindowNotFound));
  return *window;
}

EngineResult<Window> CommandCall::labelled_window() const {
  // A failed read of the label returns its error here, so only a successful read can reach the
  // fallback.
  CORVEL_TRY(auto label, optional_arg<std::string>("label"));
  if (!label || label->empty()) return window();
  auto window = app().get_window(*label);
  if (!window) return fail(Error(Error::Kind::WindowNotFound));
  return *window;
}

EngineResult<Webview> CommandCall::labelled_webview() const {
  CORVEL_TRY(auto label, optional_arg<std::string>("label"));
  if (!label || label->empty()) return webview();
  auto webview = app().get_webview(*label);
  if (!webview) return fail(Error(Error::Kind::WebviewNotFound));
  return *webview;
}

}  // namespace corvel
