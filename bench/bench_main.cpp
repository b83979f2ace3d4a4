// How close the engine comes to bare WebKitGTK. Both subjects load the same page from a loopback
// server, one after the other in every round, in alternating order, `--runs` rounds (after one
// discarded warm-up round). The machine is shared, so its load drifts between rounds: each row's
// ratio is the median of the rounds' own ratios (engine / bare of the same round), with the lowest
// and highest of them beside it; the bare and engine columns are plain medians.
// A third subject in every round, "wire", is the bare program built to speak the engine's call
// format (its headers and message members); it runs the call measures only, and its columns show
// how much of the engine's gap that format alone makes. A fourth, "sandboxed", is the bare program
// with WebKit's bubblewrap sandbox for web content, as the engine runs wherever bubblewrap can
// start: the start-up, memory-after-load and idle rows compare the engine with it.
// Run under a display and a session bus: xvfb-run -a dbus-run-session -- corvel-bench
//   --runs R      rounds, each one run per subject (default 7)
//   --calls N     calls per measure inside one run (default 1000)
//   --bursts B    concurrent bursts per run, of which the median counts (default 5)
//   --no-warmup   skip the discarded first round
//   --only NAME   run one subject only, "bare", "sandboxed", "engine" or "wire" (for profiling; prints
//                 no table), or "peers" (the peer table alone)
//   --verbose     print every run's values and the peak of each of its processes
//   --measures A,B  run only these page measures (fetch, fetchDirect, message, concurrentFetch,
//                 concurrentMessage, inflightFetch, inflightMessage, bigRaw, bigJson, events);
//                 for profiling one path at a time
//   --settle MS   wait this long after the load before reading memory (default 4000)
//   --idle S      then read the idle cost over this many seconds (default 30; 0: none)
//   --peers       after the table, GNOME Web and Chromium against the engine (bench/peers.h)
//   --engine-binary PATH  another build of the test application as the engine subject (to compare
//                 a change against the engine before it, under the same driver and bare program)
// Besides the round trips it measures large results, events, start-up in a used data directory,
// the whole tree's resident memory with each page once (as root), the idle cost, and the stripped
// sizes of the product, a minimal engine application and the bare program.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_page.h"
#include "bench/idle_cost.h"
#include "bench/peers.h"
#include "bench/process_memory.h"
#include "bench/tree_pages.h"
#include "tests/support/loopback_server.h"
#include "tests/support/app_process.h"
#include "tests/support/temp_dir.h"

namespace {

using BenchServer = corvel_test::LoopbackServer;
using Values = std::map<std::string, double>;

struct Subject {
  std::string name;
  std::string binary;
  bool url_as_argument = false;  // the bare program takes it as argv[1], the engine app from CORVEL_TEST_URL
  std::string page = "/";
  bool calls_only = false;  // the call measures only: no warm start-up
  bool start_only = false;  // start-up, memory after load and idle cost only: no calls
  std::vector<std::string> args;  // before the address (the peers' own options)
};

struct Options {
  int runs = 7;
  bool warmup = true;
  bool verbose = false;
  std::string only;
  std::string engine_binary = CORVEL_TEST_APP_BINARY;
  corvel_bench::PageSettings page;
  // How long after the load memory is read: long enough for each web process to have collected
  // the garbage of the page's first calls. Read at once, the two subjects' PSS differed by
  // anything from 4.6 to 16 MiB from run to run, depending on which web process had collected last.
  int settle_ms = 4000;
  int idle_s = 30;  // how long the idle cost is read after the memory, before the calls
  bool peers = false;
};

// What a row aims for: a ratio engine / bare, a ratio engine / wire (the bare program speaking the
// call format), at most so many MiB above bare, or an absolute value; rows without a goal show none.
struct Goal {
  enum class Kind { None, Ratio, WireRatio, PlusMib, AtMost } kind = Kind::None;
  double limit = 0;
  std::string text() const {
    char out[32];
    switch (kind) {
      case Kind::None: return "";
      case Kind::Ratio: std::snprintf(out, sizeof out, "<= %.2f", limit); break;
      case Kind::WireRatio: std::snprintf(out, sizeof out, "wire <= %.2f", limit); break;
      case Kind::PlusMib: std::snprintf(out, sizeof out, "<= +%.0f MiB", limit); break;
      case Kind::AtMost: std::snprintf(out, sizeof out, "<= %.1f", limit); break;
    }
    return out;
  }
  bool met(double bare, double engine, double ratio, std::optional<double> wire_ratio) const {
    switch (kind) {
      case Kind::None: return true;
      case Kind::Ratio: return ratio <= limit;
      case Kind::WireRatio: return wire_ratio && *wire_ratio <= limit;
      case Kind::PlusMib: return engine - bare <= limit;
      case Kind::AtMost: return engine <= limit;
    }
    return true;
  }
};

// The rows of the table, in order: key, label, digits after the point, goal.
struct Row {
  const char* key;
  std::string label;
  int digits;
  Goal goal;
  const char* base = "bare";  // the subject the engine is compared with
};

std::vector<Row> rows(const corvel_bench::PageSettings& page, int idle_s) {
  using K = Goal::Kind;
  const std::string n = std::to_string(page.calls);
  const std::string big = std::to_string(page.big_bytes >> 20) + " MiB";
  const std::string reps = std::to_string(page.big_reps);
  return {
      {"start", "process start to first page script, fresh data dir (ms)", 0, {K::Ratio, 1.02}, "sandboxed"},
      {"start", "  the same against the unsandboxed bare program (ms)", 0, {}},
      {"startWarm", "process start to first page script, warm data dir (ms)", 0, {}, "sandboxed"},
      {"fetch", "sequential scheme round trip (ms, mean of " + n + ")", 3, {K::WireRatio, 1.05}},
      {"fetchDirect", "  the same, the page fetching the scheme without the bridge (ms)", 3, {}},
      {"message", "sequential message round trip (ms, mean of " + n + ")", 3, {K::WireRatio, 1.05}},
      {"concurrentFetch", n + " concurrent scheme calls (ms, median of bursts)", 1, {K::WireRatio, 1.05}},
      {"concurrentMessage", n + " concurrent message calls (ms, median of bursts)", 1, {K::WireRatio, 1.05}},
      {"inflightFetch", std::to_string(page.in_flight) + " scheme calls in flight, 1 KiB payloads (ms)", 1,
       {K::WireRatio, 1.10}},
      {"inflightMessage", std::to_string(page.in_flight) + " message calls in flight, 1 KiB payloads (ms)", 1,
       {K::WireRatio, 1.05}},
      {"bigRaw", big + " raw result, scheme (ms, mean of " + reps + ")", 1, {K::Ratio, 1.20}},
      {"bigJson", big + " JSON result, message + channel fetch (ms, mean of " + reps + ")", 1, {K::Ratio, 1.20}},
      {"events", std::to_string(page.events) + " native-to-page events, one listener (ms, mean of " + reps + ")", 1,
       {K::Ratio, 1.20}},
      {"ownPeakLoaded", "UI process peak RSS after load (MiB)", 1, {}},
      {"treePeakLoaded", "all processes peak RSS after load (MiB)", 1, {}},
      {"treeResidentLoaded", "all processes resident after load, each page once (MiB)", 1, {K::PlusMib, 3},
       "sandboxed"},
      {"treeUniqueLoaded", "  of it mapped by no other process (MiB)", 1, {K::PlusMib, 3}, "sandboxed"},
      {"idleCpu", "processor time of all threads, " + std::to_string(idle_s) + " s idle after load (ms)", 1,
       {K::Ratio, 1.00}, "sandboxed"},
      {"idleSwitches", "context switches of all threads, " + std::to_string(idle_s) + " s idle after load", 0,
       {K::Ratio, 1.00}, "sandboxed"},
      {"ownPeakBig", "UI process peak RSS during the " + big + " results alone (MiB)", 1, {}},
      {"treePeakBig", "all processes peak RSS during the " + big + " results alone (MiB)", 1, {}},
      {"ownPeakAfter", "UI process peak RSS after the calls (MiB)", 1, {K::PlusMib, 5}},
      {"treePeakAfter", "all processes peak RSS after the calls (MiB)", 1, {K::PlusMib, 10}},
      {"sizeProduct", "stripped binary: product against bare program (MB)", 2, {K::AtMost, 1.5}},
      {"sizeMinimal", "stripped binary: minimal engine app against bare program (MB)", 2, {}},
  };
}

double now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

std::string tail(const std::string& text, size_t lines) {
  size_t at = text.size();
  for (size_t seen = 0; at > 0 && seen <= lines;) {
    if (text[--at] == '\n') ++seen;
  }
  return text.substr(at);
}

void settle(corvel_test::AppProcess& app, int settle_ms);

void add_memory(Values& values, const corvel_bench::TreeMemory& m, const std::string& when) {
  values["ownPeak" + when] = m.own_peak_mib;
  values["treePeak" + when] = m.tree_peak_mib;
  if (when == "Loaded") values["treePss" + when] = m.tree_pss_mib;
}

// The tree's resident memory with each page once, where the driver may read page frames.
void add_pages(Values& values, int pid, const std::string& when) {
  static bool warned = false;
  std::string error;
  auto pages = corvel_bench::tree_pages(corvel_bench::process_tree(pid), error);
  if (!pages) {
    if (!warned) std::fprintf(stderr, "no resident memory by page: %s\n", error.c_str());
    warned = true;
    return;
  }
  values["treeResident" + when] = pages->resident_mib;
  values["treeUnique" + when] = pages->unique_mib;
}

// Processor time and context switches of the whole tree over `seconds` of doing nothing.
void add_idle_cost(Values& values, corvel_test::AppProcess& app, int seconds) {
  const corvel_bench::ThreadCounts before = corvel_bench::thread_counts(corvel_bench::process_tree(app.pid()));
  settle(app, seconds * 1000);
  const corvel_bench::ThreadCounts after = corvel_bench::thread_counts(corvel_bench::process_tree(app.pid()));
  const corvel_bench::IdleCost cost = corvel_bench::idle_cost(before, after);
  values["idleCpu"] = cost.cpu_ms;
  values["idleSwitches"] = cost.switches;
}

// A checked echo answer: the bare program wraps the body, the test app's echo names its type too.
bool echoed(const nlohmann::json& r, const char* key) {
  if (!r.contains(key)) return false;
  const nlohmann::json& answer = r[key];
  return answer.is_object() && answer.contains("payload") && answer["payload"] == nlohmann::json::object();
}

bool wanted(const std::vector<std::string>& measures, const std::string& key) {
  return measures.empty() || std::find(measures.begin(), measures.end(), key) != measures.end();
}

// Whether the page stops around its large results for the driver to read memory (bench_page.h).
bool has_big_phase(const Subject& subject, const std::vector<std::string>& measures) {
  if (subject.calls_only) return false;
  const std::vector<std::string> big = corvel_bench::big_measures();
  return std::any_of(big.begin(), big.end(), [&](const std::string& key) { return wanted(measures, key); });
}

std::optional<Values> read_measures(const nlohmann::json& r, double started, const std::vector<std::string>& measures,
                                    std::string& error) {
  if (r.contains("error")) return error = "page: " + r["error"].dump(), std::nullopt;
  if (!echoed(r, "sampleFetch") || !echoed(r, "sampleMessage")) {
    return error = "unexpected echo answers: " + r.dump(), std::nullopt;
  }
  Values v;
  if (!r.contains("firstScript") || !r["firstScript"].is_number()) return error = "no first script time", std::nullopt;
  v["start"] = r["firstScript"].get<double>() - started;
  for (const char* key : {"fetch", "fetchDirect", "message", "concurrentFetch", "concurrentMessage", "inflightFetch",
                          "inflightMessage", "bigRaw", "bigJson", "events"}) {
    const std::string field = std::string(key) + "Ms";
    if (!r.contains(field) && !wanted(measures, key)) continue;
    if (!r.contains(field) || !r[field].is_number()) return error = "no number for " + field, std::nullopt;
    v[key] = r[field];
  }
  if (r.contains("stats") && r["stats"].contains("options")) v["preflights"] = r["stats"]["options"];
  return v;
}

// Waits for a report while reading what the subject writes, so a chatty web process never
// blocks on a full pipe.
std::optional<nlohmann::json> await_report(BenchServer& server, corvel_test::AppProcess& app, const std::string& kind,
                                           int seconds) {
  for (int waited = 0; waited < seconds; ++waited) {
    if (auto report = server.wait_for(kind, std::chrono::milliseconds(1000))) return report;
    (void)app.err();
  }
  return std::nullopt;
}

// Waits `settle_ms`, reading what the subject writes meanwhile (as await_report does).
void settle(corvel_test::AppProcess& app, int settle_ms) {
  for (int waited = 0; waited < settle_ms; waited += 250) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(250, settle_ms - waited)));
    (void)app.err();
  }
}

struct Launch {
  std::map<std::string, std::string> env;
  std::vector<std::string> args;
};

Launch launch(const BenchServer& server, const Subject& subject, const corvel_test::TempDir& home,
              const std::string& path) {
  Launch out{{{"XDG_DATA_HOME", home.str() + "/data"},
              {"XDG_CACHE_HOME", home.str() + "/cache"},
              {"XDG_CONFIG_HOME", home.str() + "/config"}},
             {}};
  const std::string page = path == "/" ? subject.page : path;
  out.args = subject.args;
  if (subject.url_as_argument) {
    out.args.push_back(server.url(page));
  } else {
    out.env["CORVEL_TEST_URL"] = server.url(page);
  }
  return out;
}

// Start-up again in the data directory a full run has used.
std::optional<double> warm_start(BenchServer& server, const Subject& subject, const corvel_test::TempDir& home,
                                 std::string& error) {
  server.clear();
  Launch how = launch(server, subject, home, "/start");
  double started = now_ms();
  corvel_test::AppProcess app(subject.binary, how.env, how.args);
  auto report = await_report(server, app, "started", 60);
  app.terminate();
  app.wait();
  if (!report || !(*report)["firstScript"].is_number()) return error = "no warm start within 60 s", std::nullopt;
  return (*report)["firstScript"].get<double>() - started;
}

// The call measures among those asked for (all of them when none was named).
std::vector<std::string> call_measures(const std::vector<std::string>& asked) {
  std::vector<std::string> out;
  for (const std::string& key : corvel_bench::wire_measures()) {
    if (wanted(asked, key)) out.push_back(key);
  }
  return out;
}

std::optional<Values> run_once(BenchServer& server, const Subject& subject, const std::vector<std::string>& measures,
                               const Options& options, std::string& error) {
  const int settle_ms = options.settle_ms;
  const bool verbose = options.verbose;
  server.clear();
  server.page("/phase", "", "text/plain");
  corvel_test::TempDir home;
  Launch how = launch(server, subject, home, "/");
  double started = now_ms();
  corvel_test::AppProcess app(subject.binary, how.env, how.args);
  auto loaded = await_report(server, app, "loaded", 60);
  if (!loaded) return error = "no page load within 60 s; stderr:\n" + tail(app.err(), 15), std::nullopt;
  const auto loaded_at = std::chrono::steady_clock::now();
  settle(app, settle_ms);
  corvel_bench::TreeMemory at_load = corvel_bench::tree_memory(app.pid());
  Values quiet;
  if (!subject.calls_only) {
    add_pages(quiet, app.pid(), "Loaded");
    if (options.idle_s > 0) add_idle_cost(quiet, app, options.idle_s);
    // The page starts its calls once its pause is over: the idle window must have ended by then.
    if (std::chrono::steady_clock::now() - loaded_at > std::chrono::milliseconds(options.page.pause_ms)) {
      return error = "reading memory took so long that the idle window ran into the calls", std::nullopt;
    }
  }
  if (subject.start_only) {
    app.terminate();
    app.wait();
    if (!(*loaded)["firstScript"].is_number()) return error = "no first script time", std::nullopt;
    quiet["start"] = (*loaded)["firstScript"].get<double>() - started;
    add_memory(quiet, at_load, "Loaded");
    auto warm = warm_start(server, subject, home, error);
    if (!warm) return std::nullopt;
    quiet["startWarm"] = *warm;
    return quiet;
  }
  std::optional<corvel_bench::TreeMemory> big, before_big;
  if (has_big_phase(subject, measures)) {
    if (!await_report(server, app, "bigStart", 300)) return error = "the page never reached the large results", std::nullopt;
    before_big = corvel_bench::tree_memory(app.pid());
    corvel_bench::reset_peaks(app.pid());
    server.page("/phase", "bigStart", "text/plain");
    if (!await_report(server, app, "bigEnd", 300)) return error = "the large results never ended", std::nullopt;
    big = corvel_bench::tree_memory(app.pid());
    server.page("/phase", "bigEnd", "text/plain");
  }
  auto report = await_report(server, app, "bench", 300);
  if (!report) return error = "no results within 300 s; stderr:\n" + tail(app.err(), 15), std::nullopt;
  corvel_bench::TreeMemory after = corvel_bench::tree_memory(app.pid());
  // The peaks were reset before the large results: the run's peak is the higher of the two.
  if (before_big) after = corvel_bench::highest(*before_big, after);
  if (verbose) {
    std::fprintf(stderr, "%s peaks after load:%s\n", subject.name.c_str(), corvel_bench::describe_peaks(at_load).c_str());
    if (big) std::fprintf(stderr, "%s peaks of the large results:%s\n", subject.name.c_str(), corvel_bench::describe_peaks(*big).c_str());
    std::fprintf(stderr, "%s peaks after the calls:%s\n", subject.name.c_str(), corvel_bench::describe_peaks(after).c_str());
  }
  app.terminate();
  app.wait();
  auto values = read_measures(*report, started, subject.calls_only ? call_measures(measures) : measures, error);
  if (!values) return std::nullopt;
  values->insert(quiet.begin(), quiet.end());
  add_memory(*values, at_load, "Loaded");
  add_memory(*values, after, "After");
  if (big) add_memory(*values, *big, "Big");
  if (subject.calls_only) return values;
  auto warm = warm_start(server, subject, home, error);
  if (!warm) return std::nullopt;
  (*values)["startWarm"] = *warm;
  return values;
}

// Size in MB (10^6 bytes) of the binary with every symbol and debug section stripped.
std::optional<double> stripped_mb(const std::string& binary) {
  corvel_test::TempDir dir;
  const std::string out = dir.str() + "/stripped";
  const std::string command = "strip --strip-all -o '" + out + "' '" + binary + "'";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  struct stat info {};
  if (stat(out.c_str(), &info) != 0) return std::nullopt;
  return static_cast<double>(info.st_size) / 1e6;
}

// The same sizes in every run of a subject, so that they come out as medians like the rest.
void add_sizes(std::map<std::string, std::vector<Values>>& results) {
  auto bare = stripped_mb(CORVEL_BENCH_BARE_BINARY);
  auto product = stripped_mb(CORVEL_BENCH_PRODUCT_BINARY);
  auto minimal = stripped_mb(CORVEL_BENCH_MINIMAL_BINARY);
  if (!bare || !product || !minimal) {
    std::fprintf(stderr, "could not measure the stripped binaries\n");
    return;
  }
  for (Values& run : results["bare"]) run["sizeProduct"] = run["sizeMinimal"] = *bare;
  for (Values& run : results["engine"]) {
    run["sizeProduct"] = *product;
    run["sizeMinimal"] = *minimal;
  }
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void print_run(const std::string& name, int run, const Values& v) {
  std::string which = run < 0 ? std::string("warm-up") : "run " + std::to_string(run);
  std::fprintf(stderr, "%-6s %-7s:", name.c_str(), which.c_str());
  for (auto& [key, value] : v) std::fprintf(stderr, " %s=%.3f", key.c_str(), value);
  std::fprintf(stderr, "\n");
}

// The ratios engine / base (a bare subject) of the rounds in which both gave the measure.
std::vector<double> paired_ratios(const std::map<std::string, std::vector<Values>>& results, const std::string& key,
                                  const std::string& base = "bare") {
  std::map<double, double> base_by_round;
  if (!results.count(base)) return {};
  for (const Values& run : results.at(base)) {
    if (run.count(key) && run.count("round")) base_by_round[run.at("round")] = run.at(key);
  }
  std::vector<double> out;
  for (const Values& run : results.at("engine")) {
    if (!run.count(key) || !run.count("round")) continue;
    auto base_run = base_by_round.find(run.at("round"));
    if (base_run != base_by_round.end() && base_run->second > 0) out.push_back(run.at(key) / base_run->second);
  }
  return out;
}

void print_table(const Options& options, const std::map<std::string, std::vector<Values>>& results) {
  auto medians = [&](const std::string& subject, const std::string& key) {
    std::vector<double> v;
    if (!results.count(subject)) return std::optional<double>();
    for (const Values& run : results.at(subject)) {
      if (run.count(key)) v.push_back(run.at(key));
    }
    return v.empty() ? std::optional<double>() : median(v);
  };
  std::printf("\n%-66s %9s %9s %7s  %-11s  %-19s %9s %7s\n", "measure (median)", "base", "engine", "ratio",
              "rounds", "goal", "wire", "ratio");
  std::printf("%s\n", std::string(140, '-').c_str());
  const std::vector<std::string> calls = corvel_bench::wire_measures();
  for (const Row& row : rows(options.page, options.idle_s)) {
    auto bare = medians(row.base, row.key);
    auto engine = medians("engine", row.key);
    if (!bare || !engine) continue;
    std::vector<double> ratios = paired_ratios(results, row.key, row.base);
    const double ratio = ratios.empty() ? (*bare > 0 ? *engine / *bare : 0.0) : median(ratios);
    char spread[32] = "";
    if (ratios.size() > 1) {
      std::snprintf(spread, sizeof spread, "%.2f-%.2f", *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()));
    }
    auto wire = std::find(calls.begin(), calls.end(), row.key) != calls.end() ? medians("wire", row.key) : std::nullopt;
    std::optional<double> wire_ratio;
    if (wire) {
      std::vector<double> against_wire = paired_ratios(results, row.key, "wire");
      wire_ratio = against_wire.empty() ? (*wire > 0 ? *engine / *wire : 0.0) : median(against_wire);
    }
    const std::string goal = row.goal.text();
    const std::string verdict = goal.empty() ? "" : row.goal.met(*bare, *engine, ratio, wire_ratio) ? "met" : "MISSED";
    const std::string label = row.label + (std::string(row.base) == "sandboxed" ? " *" : "");
    std::printf("%-66s %9.*f %9.*f %7.2f  %-11s  %-12s %-6s", label.c_str(), row.digits, *bare, row.digits,
                *engine, ratio, spread, goal.c_str(), verdict.c_str());
    if (wire) std::printf(" %9.*f %7.2f", row.digits, *wire, *wire_ratio);
    std::printf("\n");
  }
  std::printf("\nrounds: %zu bare, %zu sandboxed bare, %zu engine runs; calls per measure: %d (sequential after %d "
              "warm-up calls, concurrent as the median of %d bursts)\nbase = the bare program; on rows marked * the "
              "bare program with WebKit's bubblewrap sandbox for web content, as the engine runs\nratio = median "
              "over the rounds of engine / base in the same round; rounds = the lowest and highest of those "
              "ratios\nwire = the bare program speaking the engine's call format (%zu runs); its ratio = engine / "
              "wire, likewise\n",
              results.at("bare").size(), results.at("sandboxed").size(), results.at("engine").size(),
              options.page.calls, options.page.warmup, options.page.bursts, results.at("wire").size());
  if (auto preflights = medians("bare", "preflights")) {
    std::printf("CORS preflight requests the bare scheme handler saw per run: %.0f\n", *preflights);
  }
}

Options parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool has_value = i + 1 < argc;
    if (a == "--runs" && has_value) {
      options.runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--calls" && has_value) {
      options.page.calls = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--bursts" && has_value) {
      options.page.bursts = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--measures" && has_value) {
      std::string list = argv[++i];
      for (size_t at = 0; at <= list.size();) {
        size_t comma = std::min(list.find(',', at), list.size());
        if (comma > at) options.page.measures.push_back(list.substr(at, comma - at));
        at = comma + 1;
      }
    } else if (a == "--settle" && has_value) {
      options.settle_ms = std::max(0, std::atoi(argv[++i]));
    } else if (a == "--idle" && has_value) {
      options.idle_s = std::max(0, std::atoi(argv[++i]));
    } else if (a == "--peers") {
      options.peers = true;
    } else if (a == "--no-warmup") {
      options.warmup = false;
    } else if (a == "--verbose") {
      options.verbose = true;
    } else if (a == "--engine-binary" && has_value) {
      options.engine_binary = argv[++i];
    } else if (a == "--only" && has_value && (std::strcmp(argv[i + 1], "bare") == 0 ||
                                              std::strcmp(argv[i + 1], "engine") == 0 ||
                                              std::strcmp(argv[i + 1], "sandboxed") == 0 ||
                                              std::strcmp(argv[i + 1], "peers") == 0 ||
                                              std::strcmp(argv[i + 1], "wire") == 0)) {
      options.only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--runs R] [--calls N] [--bursts B] [--no-warmup] [--verbose] "
                   "[--only bare|sandboxed|engine|wire] [--engine-binary PATH] [--measures A,B] [--settle MS] "
                   "[--idle S] [--peers]\n", argv[0]);
      std::exit(2);
    }
  }
  return options;
}

// The peer table, after the main one (or alone with --only peers).
void run_peers(const Options& options, BenchServer& server, int& failures) {
  std::vector<corvel_bench::PeerSubject> peers = corvel_bench::installed_peers();
  if (peers.empty()) {
    std::fprintf(stderr, "no peers installed (./scripts/setup --bench-peers installs them)\n");
    return;
  }
  peers.insert(peers.begin(), {{"engine", options.engine_binary, {}, "", true},
                               {"sandboxed bare", CORVEL_BENCH_SANDBOXED_BINARY, {}, "", false}});
  if (!corvel_bench::run_peer_table(server, peers, options.runs, options.settle_ms)) ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse(argc, argv);
  // The page waits past the reading of memory and the idle window before it starts measuring.
  options.page.pause_ms = options.settle_ms + options.idle_s * 1000 + 3000;
  const std::vector<Subject> subjects{{"bare", CORVEL_BENCH_BARE_BINARY, true},
                                      {"sandboxed", CORVEL_BENCH_SANDBOXED_BINARY, true, "/", false, true},
                                      {"engine", options.engine_binary, false},
                                      {"wire", CORVEL_BENCH_WIRE_BINARY, true, "/wire", true}};
  BenchServer server;
  server.page("/", corvel_bench::bench_page(options.page));
  corvel_bench::PageSettings wire_page = options.page;
  wire_page.wire = true;
  server.page("/wire", corvel_bench::bench_page(wire_page));
  server.page("/start", corvel_bench::start_page());
  std::map<std::string, std::vector<Values>> results{{"bare", {}}, {"sandboxed", {}}, {"engine", {}}, {"wire", {}}};
  int failures = 0;
  for (int round = options.warmup ? -1 : 0; options.only != "peers" && round < options.runs; ++round) {
    // Alternate which subject goes first, so drifting load on the machine hits both alike.
    for (size_t k = 0; k < subjects.size(); ++k) {
      const Subject& subject = subjects[(k + static_cast<size_t>(round + 1)) % subjects.size()];
      if (!options.only.empty() && subject.name != options.only) continue;
      if (subject.calls_only && call_measures(options.page.measures).empty()) continue;
      std::string error;
      std::optional<Values> values = run_once(server, subject, options.page.measures, options, error);
      if (!values) {
        ++failures;
        std::fprintf(stderr, "%s run %d failed: %s\n", subject.name.c_str(), round, error.c_str());
        continue;
      }
      if (options.verbose || round < 0 || !options.only.empty()) print_run(subject.name, round, *values);
      (*values)["round"] = round;
      if (round >= 0) results[subject.name].push_back(*values);
    }
  }
  if (!options.only.empty() && options.only != "peers") return failures ? 1 : 0;
  if (options.only == "peers") {
    run_peers(options, server, failures);
    return failures ? 1 : 0;
  }
  if (results["bare"].empty() || results["engine"].empty()) {
    std::fprintf(stderr, "no complete runs to compare\n");
    return 1;
  }
  add_sizes(results);
  print_table(options, results);
  std::fflush(stdout);
  if (options.peers) run_peers(options, server, failures);
  return failures ? 1 : 0;
}
