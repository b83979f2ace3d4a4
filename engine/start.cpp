#include "engine/start.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

namespace corvel {
namespace {

constexpr size_t kContextStackSize = 8 * 1024 * 1024;
// The OS keeps 15 bytes of a thread name; the full name is what this thread is called here.
constexpr const char* kContextThreadName = "generated corvel context creation";

struct ContextJob {
  std::function<Context()> make;
  std::optional<Context> context;
};

void* build_context(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  char os_name[16];
  std::snprintf(os_name, sizeof os_name, "%s", kContextThreadName);
  pthread_setname_np(pthread_self(), os_name);
  try {
    job->context = job->make();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
  }
  return nullptr;
}

[[noreturn]] void die(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
  std::exit(101);
}

}  // namespace

void start(Builder builder, std::function<Context()> make_context, RunHandler callback) {
  ContextJob job{std::move(make_context), std::nullopt};
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kContextStackSize) != 0 ||
      pthread_create(&thread, &attr, build_context, &job) != 0) {
    die("unable to create thread with 8MiB stack\n");
  }
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  if (!job.context) die("the generated Corvel `Context` panicked during creation\n");

  auto result = builder.run(std::move(*job.context), std::move(callback));
  std::fprintf(stderr, "error while running corvel application: %s\n", result.error().to_string().c_str());
  std::exit(101);
}

}  // namespace corvel
