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
//   inflightFetchMs, inflightMessageMs  `in_flight` calls at once with 1 KiB payloads, both ways
//   bigRawMs           a `big_bytes` raw result over the custom scheme (mean of `big_reps`)
//   bigJsonMs          a `big_bytes` JSON result over the message transport, which the page
//                      fetches (engine: channel fetch; bare: a fetch the native side asks for)
//   eventsMs           `events` native-to-page events to one listener (engine: emit; bare:
//                      one evaluate_javascript per event with the same payload)
// For the bare program that speaks the engine's call format (`wire`) it runs only the call
// measures, sent and read as the bridge sends and reads them.
// It POSTs {kind: "loaded"} once one call of each kind has answered, pauses `pause_ms` so the
// driver can read memory once the page has settled, then runs the measures and POSTs
// {kind: "bench", ...}. Around the large results it waits for the driver (big_measures).
#include <string>
#include <vector>

namespace corvel_bench {

struct PageSettings {
  int calls = 1000;
  int warmup = 50;
  int bursts = 5;
  int pause_ms = 1000;
  int in_flight = 256;            // calls at once with 1 KiB payloads
  int big_bytes = 16 << 20;       // size of the large raw and JSON results
  int big_reps = 5;               // large results per measure
  int events = 10000;             // native-to-page events per measure
  std::vector<std::string> measures;  // the measures to run, by key (fetch, message, ...); empty: all
  bool wire = false;  // the page of the bare program that speaks the engine's call format
};

// The measures of the call format, which the bare program speaking it runs; the rest are the same
// as the plain bare program's.
std::vector<std::string> wire_measures();
// The measures of large results, between which the page lets the driver read peak memory: it
// reports {kind: "bigStart"} before the first and {kind: "bigEnd"} after the last, and goes on
// once the driver serves that kind's name at /phase.
std::vector<std::string> big_measures();

std::string bench_page(const PageSettings& settings);
// A page that only reports when its first script ran, {kind: "started", firstScript}, and its
// load event, {kind: "startLoaded", loadEvent}.
std::string start_page();

}  // namespace corvel_bench
