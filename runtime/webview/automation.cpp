/*
 * Serves WebKit's automation sessions: a starting session is given the stored application name and
 * version, then a handler that finds it a web view. The name and version sit in one record behind
 * a mutex, since they may be set from another thread. They are read once as a session starts, so a
 * later change reaches only later sessions.
 */
#include "runtime/webview/automation.h"

#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>

#include "runtime/webview/automation_info.h"
#include "runtime/runtime_context.h"

namespace corvel {
namespace {

struct ApplicationInfo {
  std::mutex mutex;
  std::string name;
  std::string version;
};

ApplicationInfo& application_info() {
  static ApplicationInfo info;
  return info;
}

void apply_application_info(WebKitAutomationSession* session) {
  ApplicationInfo& info = application_info();
  std::lock_guard lock(info.mutex);
  WebKitApplicationInfo* app = webkit_application_info_new();
  if (!info.name.empty()) webkit_application_info_set_name(app, info.name.c_str());
  guint64 parts[3] = {0, 0, 0};
  std::istringstream version(info.version);
  std::string part;
  // Missing parts stay 0 and parts past the third are ignored: "1.4" gives 1, 4, 0. strtoull stops
  // at the first non-digit, so "1.2.3-beta" gives 1, 2, 3.
  for (int i = 0; i < 3 && std::getline(version, part, '.'); ++i) parts[i] = std::strtoull(part.c_str(), nullptr, 10);
  webkit_application_info_set_version(app, parts[0], parts[1], parts[2]);
  webkit_automation_session_set_application_info(session, app);
  webkit_application_info_unref(app);
}

// Searches the windows in the order of their ids list and skips those no longer live. The view is
// returned without an added reference, and null tells WebKit that there is none to offer.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto* context = static_cast<RuntimeContext*>(data);
  for (WindowId id : context->windows.ids()) {
    WindowWrapper* window = context->windows.find_live(id);
    if (!window) continue;
    for (auto& webview : window->webviews) {
      if (webview->alive() && webkit_web_view_is_controlled_by_automation(webview->view)) return webview->view;
    }
  }
  return nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  apply_application_info(session);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

void set_automation_application_info(std::string name, std::string version) {
  ApplicationInfo& info = application_info();
  std::lock_guard lock(info.mutex);
  info.name = std::move(name);
  info.version = std::move(version);
}

void connect_automation(WebKitWebContext* web_context, std::shared_ptr<RuntimeContext> context) {
  // The runtime context lives for the whole process, as the web context does.
  g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), context.get());
}

}  // namespace corvel
