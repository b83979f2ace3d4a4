#include "runtime/webview/sandbox.h"

#include <future>
#include <mutex>
#include <string>

#include "runtime/log.h"

namespace corvel {
namespace {

constexpr const char* kTarget = "corvel_runtime_webkit";
// Where the web engine looks for it (Debian's bubblewrap package).
constexpr const char* kBubblewrap = "/usr/bin/bwrap";

// Empty when bubblewrap can make the namespaces the sandbox needs; otherwise what went wrong.
// As the web engine's own launch does, it makes a user namespace only where it needs one (a
// process with the privilege to make the others does not).
std::string bubblewrap_problem() {
  const char* argv[] = {kBubblewrap, "--ro-bind", "/", "/", "--unshare-user-try", "--unshare-pid", "true", nullptr};
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const bool spawned = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr,
                                    nullptr, nullptr, &err, &status, &error);
  std::string problem;
  if (!spawned) {
    problem = error->message;
    g_error_free(error);
  } else if (!g_spawn_check_wait_status(status, nullptr)) {
    problem = g_strstrip(err);
    if (problem.empty()) problem = "it failed";
  }
  g_free(err);
  return problem;
}

// Asked once per process: every context meets the same system. g_spawn_sync reaps bubblewrap
// before it returns, so the try leaves no exited process behind.
std::shared_future<std::string>& check() {
  static std::shared_future<std::string> answer;
  return answer;
}

std::once_flag started;

}  // namespace

void start_sandbox_check() {
  std::call_once(started, [] { check() = std::async(std::launch::async, bubblewrap_problem).share(); });
}

void enable_sandbox_where_possible(WebKitWebContext* context) {
  start_sandbox_check();
  const std::string& problem = check().get();
  static bool warned = false;
  if (problem.empty()) {
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    return;
  }
  if (warned) return;
  warned = true;
  log::warn(kTarget, "web content runs without the web process sandbox: " + std::string(kBubblewrap) +
                         " cannot start here (" + problem + ")");
}

}  // namespace corvel
