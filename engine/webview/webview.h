#pragma once
// A cheap handle to one registered webview; copies share the same native webview.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/app_handle.h"
#include "engine/resources/resource_table.h"
#include "runtime/dispatch.h"

namespace corvel {

class Window;

/// A page callback id, registered by the bridge script.
using CallbackFn = uint32_t;
struct InvokeRequest;
class InvokeResponse;
/// Sends the answer of one invoke on the transport it came by.
using OwnedInvokeResponder =
    std::function<void(const class Webview&, const std::string& cmd, InvokeResponse response, uint32_t callback,
                       uint32_t error)>;

/// A cheap handle to one registered webview; copies share the same native webview.
class Webview {
 public:
  /// Made by the engine when the webview is registered.
  Webview(std::string label, std::string window_label, std::shared_ptr<WebviewDispatch> dispatcher,
          AppHandle app);

  /// Its label.
  const std::string& label() const { return inner_->label; }
  /// The label of the window that currently hosts it.
  std::string window_label() const;
  /// The window that hosts it, while it exists.
  std::optional<Window> window() const;
  /// The native webview's operations (navigate, zoom, print, ...), posted to the main thread.
  WebviewDispatch& dispatcher() const { return *inner_->dispatcher; }
  /// The application.
  const AppHandle& app_handle() const { return inner_->app; }
  /// The application's shared core.
  const std::shared_ptr<AppManager>& manager() const { return inner_->app.manager(); }
  /// The native objects its page holds by id.
  ResourceTable& resources_table() const { return inner_->resources; }

  /// Evaluates the script in its page.
  EngineResult<void> eval(std::string script) const;
  /// For scripts that only run page callbacks (answers, channel messages, events): those of one
  /// loop turn reach the page as one evaluation.
  EngineResult<void> eval_callback(std::string script) const;
  /// Moves the webview into another window; refused for webview windows.
  EngineResult<void> reparent(const Window& target) const;
  /// The native entry of every invoke from this webview.
  void on_message(InvokeRequest request, OwnedInvokeResponder responder) const;

  /// Same native webview (not just the same label).
  bool same_as(const Webview& other) const { return inner_ == other.inner_; }

 private:
  struct Inner {
    explicit Inner(AppHandle handle) : app(std::move(handle)) {}
    std::string label;
    mutable std::mutex mutex;
    std::string window_label;
    std::shared_ptr<WebviewDispatch> dispatcher;
    AppHandle app;
    ResourceTable resources;
  };
  std::shared_ptr<Inner> inner_;
};

}  // namespace corvel
