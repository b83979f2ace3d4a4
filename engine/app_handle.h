#pragma once
// The cloneable handle to the running application; any thread may hold one.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/error.h"
#include "engine/state.h"
#include "runtime/dispatch.h"

namespace corvel {

class AppManager;
class Plugin;
class Menu;
class Window;
class Webview;
class EventTarget;
struct Config;
struct PackageInfo;

class AppHandle {
 public:
  AppHandle(std::shared_ptr<RuntimeHandle> runtime, std::shared_ptr<AppManager> manager);

  // Posts the exit request through the loop; if the loop is gone, cleans up and ends the process.
  void exit(int code) const;
  // Clears the application's, every window's and every webview's resource table, then drops the
  // plugins (their drop hooks run). Once, at exit, after the exit event has been delivered.
  void cleanup_before_exit() const;
  // Initialises and registers one plugin.
  EngineResult<void> plugin(std::unique_ptr<Plugin> plugin) const;

  template <class T>
  bool manage(T value) const { return state_manager().set(std::move(value)); }
  template <class T>
  std::shared_ptr<T> try_state() const { return state_manager().try_get<T>(); }
  template <class T>
  std::shared_ptr<T> state() const { return state_manager().get<T>(); }
  StateManager& state_manager() const;

  std::optional<Window> get_window(const std::string& label) const;
  std::optional<Webview> get_webview(const std::string& label) const;
  std::map<std::string, Window> windows() const;
  std::map<std::string, Webview> webviews() const;

  // Events to every listener / to a target; the name is checked first.
  EngineResult<void> emit(const std::string& event, const nlohmann::json& payload) const;
  EngineResult<void> emit_to(const EventTarget& target, const std::string& event, const nlohmann::json& payload) const;

  // Makes the menu the application menu, shown by every window without a menu of its own, now and
  // later; answers the previous application menu.
  EngineResult<std::optional<Menu>> set_menu(Menu menu) const;
  std::optional<Menu> menu() const;

  const Config& config() const;
  const PackageInfo& package_info() const;

  const std::shared_ptr<AppManager>& manager() const { return manager_; }
  const std::shared_ptr<RuntimeHandle>& runtime() const { return runtime_; }

  void set_main_thread(std::thread::id id) const;
  std::optional<std::thread::id> main_thread() const;

 private:
  struct MainThread;
  std::shared_ptr<RuntimeHandle> runtime_;
  std::shared_ptr<AppManager> manager_;
  std::shared_ptr<MainThread> main_thread_;
};

}  // namespace corvel
