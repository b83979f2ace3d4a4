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

/// A cheap, cloneable handle to the running application; any thread may hold and use one.
class AppHandle {
 public:
  /// Made by the engine; applications copy the one they are given.
  AppHandle(std::shared_ptr<RuntimeHandle> runtime, std::shared_ptr<AppManager> manager);

  /// Posts the exit request through the loop; if the loop is gone, cleans up and ends the process.
  void exit(int code) const;
  /// Clears the application's, every window's and every webview's resource table, then drops the
  /// plugins (their drop hooks run). Once, at exit, after the exit event has been delivered.
  void cleanup_before_exit() const;
  /// Initialises and registers one plugin.
  EngineResult<void> plugin(std::unique_ptr<Plugin> plugin) const;

  template <class T>
  /// Adds a value of type T to the managed state; false when one is already there.
  bool manage(T value) const { return state_manager().set(std::move(value)); }
  template <class T>
  /// The managed value of type T, or null.
  std::shared_ptr<T> try_state() const { return state_manager().try_get<T>(); }
  template <class T>
  /// The managed value of type T; fatal when there is none.
  std::shared_ptr<T> state() const { return state_manager().get<T>(); }
  /// The store of managed state.
  StateManager& state_manager() const;

  /// The window with this label, if it exists.
  std::optional<Window> get_window(const std::string& label) const;
  /// The webview with this label, if it exists.
  std::optional<Webview> get_webview(const std::string& label) const;
  /// Every window, by label.
  std::map<std::string, Window> windows() const;
  /// Every webview, by label.
  std::map<std::string, Webview> webviews() const;

  /// Events to every listener / to a target; the name is checked first.
  EngineResult<void> emit(const std::string& event, const nlohmann::json& payload) const;
  /// An event to the listeners of one target only.
  EngineResult<void> emit_to(const EventTarget& target, const std::string& event, const nlohmann::json& payload) const;

  /// Makes the menu the application menu, shown by every window without a menu of its own, now and
  /// later; answers the previous application menu.
  EngineResult<std::optional<Menu>> set_menu(Menu menu) const;
  /// The application menu, if one is set.
  std::optional<Menu> menu() const;

  /// The compiled-in configuration.
  const Config& config() const;
  /// The application's name, version, authors and description.
  const PackageInfo& package_info() const;

  /// The shared core of the application (registries, plugins, state).
  const std::shared_ptr<AppManager>& manager() const { return manager_; }
  /// The native runtime, to post work to the main thread.
  const std::shared_ptr<RuntimeHandle>& runtime() const { return runtime_; }

  /// Records the thread that runs the loop (the engine does, once).
  void set_main_thread(std::thread::id id) const;
  /// The thread that runs the loop, once it runs.
  std::optional<std::thread::id> main_thread() const;

 private:
  struct MainThread;
  std::shared_ptr<RuntimeHandle> runtime_;
  std::shared_ptr<AppManager> manager_;
  std::shared_ptr<MainThread> main_thread_;
};

}  // namespace corvel
