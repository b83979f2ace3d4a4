#pragma once
// A cheap handle to one registered window; copies share the same native window.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/app_handle.h"
#include "engine/resources/resource_table.h"
#include "runtime/dispatch.h"

namespace corvel {

class Webview;

// A native menu attached to a window; menus themselves live elsewhere.
class Menu {
 public:
  virtual ~Menu() = default;
};

class Window {
 public:
  Window(std::string label, std::shared_ptr<WindowDispatch> dispatcher, AppHandle app);

  const std::string& label() const { return inner_->label; }
  WindowDispatch& dispatcher() const { return *inner_->dispatcher; }
  const AppHandle& app_handle() const { return inner_->app; }
  const std::shared_ptr<AppManager>& manager() const { return inner_->app.manager(); }
  ResourceTable& resources_table() const { return inner_->resources; }

  // Every registered webview hosted by this window.
  std::vector<Webview> webviews() const;
  // True when every webview carries the window's own label (also with none).
  bool is_webview_window() const;

  std::shared_ptr<Menu> menu() const;
  void set_menu(std::shared_ptr<Menu> menu) const;

  bool same_as(const Window& other) const { return inner_ == other.inner_; }

 private:
  struct Inner {
    explicit Inner(AppHandle handle) : app(std::move(handle)) {}
    std::string label;
    std::shared_ptr<WindowDispatch> dispatcher;
    AppHandle app;
    mutable std::mutex menu_mutex;
    std::shared_ptr<Menu> menu;
    ResourceTable resources;
  };
  std::shared_ptr<Inner> inner_;
};

}  // namespace corvel
