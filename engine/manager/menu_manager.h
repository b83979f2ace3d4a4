#pragma once
// Menu activations reach the application-wide listeners, then each window's own listener.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace corvel {

class AppHandle;
class Window;
class Menu;
namespace run_event {
struct MenuEvent;
}

class MenuManager {
 public:
  using AppListener = std::function<void(const AppHandle&, const run_event::MenuEvent&)>;
  using WindowListener = std::function<void(const Window&, const run_event::MenuEvent&)>;

  void add_app_listener(AppListener listener);
  void set_window_listener(const std::string& label, WindowListener listener);
  void remove_window_listener(const std::string& label);

  // Application listeners in registration order, then every window listener whose window exists.
  void dispatch(const AppHandle& app, const run_event::MenuEvent& event);

  std::shared_ptr<Menu> app_menu() const;
  void set_app_menu(std::shared_ptr<Menu> menu);

 private:
  mutable std::mutex mutex_;
  std::vector<AppListener> app_listeners_;
  std::map<std::string, WindowListener> window_listeners_;
  std::shared_ptr<Menu> app_menu_;
};

}  // namespace corvel
