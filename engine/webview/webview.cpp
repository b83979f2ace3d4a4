/*
 * Implements the shared webview handle: scripts and moves go to the dispatcher, whose runtime
 * errors become engine errors, and the mutex guards the host window's label, the one field that
 * reparent changes.
 */
#include "engine/webview/webview.h"

#include "engine/app_manager.h"
#include "engine/window/window.h"

namespace corvel {

Webview::Webview(std::string label, std::string window_label, std::shared_ptr<WebviewDispatch> dispatcher,
                 AppHandle app)
    : inner_(std::make_shared<Inner>(std::move(app))) {
  inner_->label = std::move(label);
  inner_->window_label = std::move(window_label);
  inner_->dispatcher = std::move(dispatcher);
}

std::string Webview::window_label() const {
  std::lock_guard lock(inner_->mutex);
  return inner_->window_label;
}

std::optional<Window> Webview::window() const { return manager()->windows().get(window_label()); }

EngineResult<void> Webview::eval(std::string script) const {
  auto result = inner_->dispatcher->eval_script(std::move(script));
  if (!result) return fail(Error(std::move(result).error()));
  return {};
}

EngineResult<void> Webview::eval_callback(std::string script) const {
  auto result = inner_->dispatcher->eval_callback_script(std::move(script));
  if (!result) return fail(Error(std::move(result).error()));
  return {};
}

EngineResult<void> Webview::reparent(const Window& target) const {
  auto current = window();
  // A webview whose host is not registered passes the first test. A target that hosts no webviews
  // counts as a webview window, so it is refused.
  if ((current && current->is_webview_window()) || target.is_webview_window()) {
    return fail(Error(Error::Kind::CannotReparentWebviewWindow));
  }
  auto moved = inner_->dispatcher->reparent(target.dispatcher().window_id());
  if (!moved) return fail(Error(std::move(moved).error()));
  // The label changes only after the runtime accepted the move, so a failed move leaves the old
  // host recorded.
  std::lock_guard lock(inner_->mutex);
  inner_->window_label = target.label();
  return {};
}

}  // namespace corvel
