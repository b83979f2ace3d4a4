#include "engine/instance/launches.h"

#include "engine/instance/url_arguments.h"
#include "engine/window/window.h"
#include "runtime/log.h"

namespace corvel {

void Launches::on_ready(const AppHandle& app, std::optional<std::string> main_label, const Launch& first) {
  app_ = app;
  main_label_ = std::move(main_label);
  if (!main_label_) first_page_loaded_ = true;
  for (std::string& url : url_arguments(first.args)) open(std::move(url));
  std::vector<Launch> early = std::move(early_launches_);
  early_launches_.clear();
  for (const Launch& launch : early) handle(launch);
}

void Launches::on_launch(Launch launch) {
  if (!app_) {
    early_launches_.push_back(std::move(launch));
    return;
  }
  handle(launch);
}

void Launches::on_page_load(const std::string& webview_label, PageLoadEvent event) {
  if (first_page_loaded_ || event != PageLoadEvent::Finished || !main_label_ || webview_label != *main_label_) return;
  first_page_loaded_ = true;
  std::vector<std::string> links = std::move(waiting_links_);
  waiting_links_.clear();
  for (const std::string& url : links) hooks_.on_open_url(*app_, url);
}

void Launches::handle(const Launch& launch) {
  if (hooks_.on_launch) hooks_.on_launch(*app_, launch);
  for (std::string& url : url_arguments(launch.args)) open(std::move(url));
  if (!hooks_.present_main_window || !main_label_) return;
  if (auto window = app_->get_window(*main_label_)) {
    if (auto shown = window->dispatcher().present(launch.activation_token); !shown) {
      log::error("corvel::app", "failed to present the main window: " + shown.error().to_string());
    }
  }
}

void Launches::open(std::string url) {
  if (!hooks_.on_open_url) return;
  if (!first_page_loaded_) {
    waiting_links_.push_back(std::move(url));
    return;
  }
  hooks_.on_open_url(*app_, url);
}

}  // namespace corvel
