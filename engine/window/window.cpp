/*
 * Builds the window handle and finds its webviews by comparing each registered webview's host
 * label with the window's own, so a reparented webview changes lists without any bookkeeping here.
 */
#include "engine/window/window.h"

#include "engine/app_manager.h"
#include "engine/webview/webview.h"

namespace corvel {

Window::Window(std::string label, std::shared_ptr<WindowDispatch> dispatcher, AppHandle app)
    : inner_(std::make_shared<Inner>(std::move(app))) {
  inner_->label = std::move(label);
  inner_->dispatcher = std::move(dispatcher);
}

std::vector<Webview> Window::webviews() const {
  std::vector<Webview> out;
  for (auto& [label, webview] : manager()->webviews().all()) {
    if (webview.window_label() == inner_->label) out.push_back(webview);
  }
  return out;
}

bool Window::is_webview_window() const {
  for (const Webview& webview : webviews()) {
    // One webview with a different label settles the answer.
    if (webview.label() != inner_->label) return false;
  }
  return true;
}

}  // namespace corvel
