#pragma once
// Describes a window before it exists; `build` and `with_webview` run the creation sequence.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/app_handle.h"
#include "engine/config/window_config.h"
#include "engine/manager/menu_manager.h"
#include "engine/manager/webview_builder.h"
#include "engine/webview/webview.h"
#include "engine/window/window.h"
#include "runtime/pending.h"

namespace corvel {

/// Describes a window before it exists; build() or with_webview() creates it.
class WindowBuilder {
 public:
  /// A window with this label and the default attributes.
  WindowBuilder(AppHandle app, std::string label);
  /// A window as a window configuration describes it.
  static WindowBuilder from_config(AppHandle app, const WindowConfig& config);

  /// Creates the window without a webview.
  EngineResult<Window> build();
  /// Creates the window together with its first webview.
  EngineResult<std::pair<Window, Webview>> with_webview(WebviewBuilder webview);

  std::string label;  ///<  its label
  WindowAttributes attributes;  ///<  its title, size, position, decorations, icon, ...
  /// The window's own menu; without one the window shows the application menu, if any.
  std::optional<Menu> menu;
  MenuManager::WindowListener menu_event_handler;  ///<  told when an item of its menu is activated

 private:
  EngineResult<Window> create(std::optional<PendingWebview> webview, std::optional<Webview>* created);
  AppHandle app_;
};

/// Registers a webview that was created natively, with its hook, plugin hooks and creation event.
Webview attach_webview(const AppHandle& app, const DetachedWebview& detached, const std::string& window_label);

}  // namespace corvel
