#pragma once
// Launches and links on their way to the application. Later launches wait until setup has run
// (there is no window to present before), and links until the main window's first page has
// loaded: a link loaded earlier would race the first page, and a page handling it would not be
// there yet.
#include <optional>
#include <string>
#include <vector>

#include "engine/app_handle.h"
#include "engine/instance/launch.h"
#include "runtime/pending.h"

namespace corvel {

class Launches {
 public:
  struct Hooks {
    LaunchHook on_launch;
    OpenUrlHook on_open_url;
    bool present_main_window = false;
  };
  explicit Launches(Hooks hooks) : hooks_(std::move(hooks)) {}

  // Setup has run; the main window has this label (none when no window was configured, and then
  // links are delivered at once). `first` is this process's own launch, whose links go first.
  void on_ready(const AppHandle& app, std::optional<std::string> main_label, const Launch& first);
  // A later launch of the application (main thread).
  void on_launch(Launch launch);
  // A page load of a webview (main thread).
  void on_page_load(const std::string& webview_label, PageLoadEvent event);

 private:
  void handle(const Launch& launch);
  void open(std::string url);

  Hooks hooks_;
  std::optional<AppHandle> app_;
  std::optional<std::string> main_label_;
  bool first_page_loaded_ = false;
  std::vector<Launch> early_launches_;
  std::vector<std::string> waiting_links_;
};

}  // namespace corvel
