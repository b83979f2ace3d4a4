#include "engine/start.h"

#include <malloc.h>
#include <pthread.h>

#include <cstdio>
#include <exception>
#include <optional>

#include "runtime/fatal.h"

namespace corvel {
namespace {

constexpr size_t kContextStackSize = 8 * 1024 * 1024;
// The OS keeps 15 bytes of a thread name; the full name is what this thread is called here.
constexpr const char* kContextThreadName = "generated corvel context creation";

// Every thread allocates from the one heap of the main thread. glibc gives a thread a heap of its
// own, and from the first large block freed on (up to 32 MiB) keeps freed large blocks in the heap
// that made them for the next one: a large answer made on a task-pool thread (the text of a 16 MiB
// JSON value) then kept a block in that heap for good, beside the one the main thread keeps for its
// own large answers. In one heap the two reuse one block.
constexpr int kArenas = 1;

struct ContextJob {
  std::function<Context()> make;
  std::optional<Context> context;
};

void* build_context(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  const std::string os_name(kContextThreadName, 15);
  pthread_setname_np(pthread_self(), os_name.c_str());
  try {
    job->context = job->make();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
  } catch (...) {
  }
  return nullptr;
}

}  // namespace

void start(Builder builder, std::function<Context()> make_context, RunHandler callback) {
  // Before any thread starts, so that none gets a heap of its own.
  mallopt(M_ARENA_MAX, kArenas);
  ContextJob job{std::move(make_context), std::nullopt};
  pthread_attr_t attr;
  pthread_t thread;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kContextStackSize) != 0 ||
      pthread_create(&thread, &attr, build_context, &job) != 0) {
    fatal("unable to create thread with 8MiB stack");
  }
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  if (!job.context) fatal("the generated Corvel `Context` panicked during creation");
  // The pages that building the context used and freed go back to the system now.
  malloc_trim(0);

  auto result = builder.run(std::move(*job.context), std::move(callback));
  fatal("error while running corvel application: " + result.error().to_string());
}

}  // namespace corvel
