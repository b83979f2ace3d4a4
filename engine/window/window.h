#pragma once
// A cheap handle to one registered window; copies share the same native window.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/app_handle.h"
#include "engine/manager/menu_manager.h"
#include "engine/menu/menu.h"
#include "engine/resources/resource_table.h"
#include "runtime/dispatch.h"

namespace corvel {

class Webview;

/// The menu a window shows: its own, or the application menu (`is_app_wide`).
struct WindowMenu {
  Menu menu;  ///<  the menu shown
  bool is_app_wide = false;  ///<  it is the application menu
};

/// A cheap handle to one registered window; copies share the same native window.
class Window {
 public:
  /// Made by the engine when the window is registered.
  Window(std::string label, std::shared_ptr<WindowDispatch> dispatcher, AppHandle app);

  /// Its label.
  const std::string& label() const { return inner_->label; }
  /// The native window's operations (title, size, position, ...), posted to the main thread.
  WindowDispatch& dispatcher() const { return *inner_->dispatcher; }
  /// The application.
  const AppHandle& app_handle() const { return inner_->app; }
  /// The application's shared core.
  const std::shared_ptr<AppManager>& manager() const { return inner_->app.manager(); }
  /// The native objects held by id for this window.
  ResourceTable& resources_table() const { return inner_->resources; }

  /// Every registered webview hosted by this window.
  std::vector<Webview> webviews() const;
  /// True when every webview carries the window's own label (also with none).
  bool is_webview_window() const;

  /// The menu it shows, if any.
  std::optional<WindowMenu> menu() const;
  /// Shows the menu as this window's own menu bar; answers the menu it replaces.
  EngineResult<std::optional<Menu>> set_menu(Menu menu) const;
  /// Takes the menu bar away; answers the removed menu.
  EngineResult<std::optional<Menu>> remove_menu() const;
  /// Activations of menu items while this window exists; replaces an earlier listener.
  void on_menu_event(MenuManager::WindowListener listener) const;
  /// The slot's menu is the application menu.
  void mark_menu_app_wide() const;
  /// The slot of a window whose native window was created with the menu bar in place.
  void init_menu(WindowMenu menu) const;

  /// Same native window (not just the same label).
  bool same_as(const Window& other) const { return inner_ == other.inner_; }

 private:
  struct Inner {
    explicit Inner(AppHandle handle) : app(std::move(handle)) {}
    std::string label;
    std::shared_ptr<WindowDispatch> dispatcher;
    AppHandle app;
    mutable std::mutex menu_mutex;
    std::optional<WindowMenu> menu;
    ResourceTable resources;
  };
  std::shared_ptr<Inner> inner_;
};

}  // namespace corvel
