/*
 * Hands heap-allocated closures to one lazily created GLib thread pool, whose workers run each
 * closure and then free it.
 */
#include "engine/async_runtime.h"

#include <glib.h>

#include <algorithm>
#include <string>
#include <thread>

#include "runtime/fatal.h"

namespace corvel::async_runtime {
namespace {

void run_task(gpointer data, gpointer) {
  auto* task = static_cast<std::function<void()>*>(data);
  (*task)();
  delete task;
}

GThreadPool* pool() {
  static GThreadPool* instance = [] {
    GError* error = nullptr;
    // The core count may be reported as 0 when it is unknown, so the maximum keeps at least two
    // workers: 0 or 1 gives 2, 8 gives 8.
    int workers = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    GThreadPool* p = g_thread_pool_new(run_task, nullptr, workers, FALSE, &error);
    if (!p) fatal(std::string("failed to create the async task pool: ") + (error ? error->message : ""));
    return p;
  }();
  return instance;
}

}  // namespace

void spawn(std::function<void()> task) {
  g_thread_pool_push(pool(), new std::function<void()>(std::move(task)), nullptr);
}

}  // namespace corvel::async_runtime
