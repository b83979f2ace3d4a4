#pragma once
// The one page both subjects load. It finds out by itself which subject hosts it (the engine
// injects `__CORVEL_INTERNALS__`, the bare program does not) and measures with performance.now:
//   fetchMs            mean of `calls` sequential round trips over the custom scheme (bare: a fetch
//                      of bench://, engine: transport A of invoke)
//   messageMs          mean of `calls` sequential round trips over the script-message channel
//                      (bare: postMessage answered by evaluate_javascript, engine: transport B)
//   concurrentFetchMs  `calls` custom-scheme round trips started at once, until the last answers
//                      (median of `bursts` such bursts)
//   concurrentMessageMs the same over the script-message channel
//   firstScript        Date.now() when the first script of the page ran
// It POSTs {kind: "loaded"} once one call of each kind has answered, pauses `pause_ms` so the
// driver can read memory, then runs the measures and POSTs {kind: "bench", ...}.
#include <string>

namespace corvel_bench {

struct PageSettings {
  int calls = 1000;
  int warmup = 50;
  int bursts = 5;
  int pause_ms = 1000;
};

std::string bench_page(const PageSettings& settings);

}  // namespace corvel_bench
