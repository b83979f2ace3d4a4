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

// Blocks from this size on come straight from the system and go straight back when freed. glibc
// would otherwise raise its threshold to the size of the first large block freed, and from then
// on keep every large answer (a 16 MiB result, the text of a large JSON value) in the heap of the
// thread that made it after it is freed: the main thread's and the task pool's heaps then each
// held one such block for good, above what the answer itself needed.
constexpr int kMmapThreshold = 1 << 20;
// Free memory at the top of a heap beyond this goes back to the system; the threshold that glibc
// would have used beside a fixed one above.
constexpr int kTrimThreshold = 2 * kMmapThreshold;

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
  // The thread's allocator arena outlives it, with the pages that building the context used and
  // freed; they go back to the system now.
  malloc_trim(0);
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);

  auto result = builder.run(std::move(*job.context), std::move(callback));
  fatal("error while running corvel application: " + result.error().to_string());
}

}  // namespace corvel
