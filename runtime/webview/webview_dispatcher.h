/*
 * Binds one webview id to a shared cell that names its window, so the window is looked up when it
 * is needed instead of being fixed at construction. An Operation is work that takes the window's
 * and the webview's wrappers; message_for packs it into a Message, command reports only success or
 * failure, and query brings back a typed value.
 */
#pragma once
// The engine's handle on one native webview: every operation becomes a webview message for the
// window that currently holds it.
#include <memory>

#include "runtime/dispatch.h"
#include "runtime/listener_map.h"
#include "runtime/loop/message.h"
#include "runtime/unique_function.h"
#include "runtime/windows_store.h"

namespace corvel {

class RuntimeContext;

class WebkitWebviewDispatcher final : public WebviewDispatch {
 public:
  WebkitWebviewDispatcher(std::shared_ptr<RuntimeContext> context, WebviewId id, std::shared_ptr<WindowIdCell> window,
                          std::shared_ptr<ListenerMap<WebviewEvent>> listeners);

  WebviewId webview_id() const override { return id_; }
  // Reads the cell on each call, so the answer can differ between two calls; do not keep it as a
  // lasting property of the webview.
  WindowId window_id() const override { return window_->get(); }

  uint32_t on_webview_event(WebviewEventListener listener) override;
  RuntimeResult<void> eval_script(std::string script) override;
  RuntimeResult<void> eval_callback_script(std::string script) override;
  RuntimeResult<void> print() override;
  RuntimeResult<void> close() override;
  RuntimeResult<void> show() override;
  RuntimeResult<void> hide() override;
  RuntimeResult<void> set_position(Position position) override;
  RuntimeResult<void> set_size(Size size) override;
  RuntimeResult<void> set_focus() override;
  RuntimeResult<void> navigate(std::string url) override;
  RuntimeResult<void> reparent(WindowId target) override;
  RuntimeResult<void> set_auto_resize(bool auto_resize) override;
  RuntimeResult<void> set_zoom(double factor) override;
  RuntimeResult<void> set_background_color(std::optional<Rgba> color) override;
  RuntimeResult<void> clear_all_browsing_data() override;
  RuntimeResult<void> show_notice(std::string text) override;
  // The decision arrives through answer. The returned result carries no allowed flag.
  RuntimeResult<void> ask_permission(PermissionKind kind, std::string origin,
                                     std::function<void(bool allowed)> answer) override;
  RuntimeResult<void> show_notification(std::string title, std::string body) override;
  RuntimeResult<PhysicalPosition> position() const override;
  RuntimeResult<PhysicalSize> size() const override;

 private:
  using Operation = UniqueFunction<void(WindowWrapper&, WebviewWrapper&)>;
  // The operation as a webview message for the window that holds the webview now.
  Message message_for(Operation operation) const;
  RuntimeResult<void> command(Operation operation) const;
  // T cannot be deduced from the argument, so a call names it, as in query<PhysicalSize>(f), while
  // F is deduced.
  template <class T, class F>
  RuntimeResult<T> query(F f) const;

  std::shared_ptr<RuntimeContext> context_;
  WebviewId id_;
  // Shared instead of a copied id: a change made through another holder of the cell is seen here
  // at the next read.
  std::shared_ptr<WindowIdCell> window_;
  std::shared_ptr<ListenerMap<WebviewEvent>> listeners_;
};

}  // namespace corvel
