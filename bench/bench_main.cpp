// How close the engine comes to bare WebKitGTK. Both subjects load the same page from a loopback
// server, in alternating order, `--runs` times each (after one discarded warm-up round); the
// table shows the median of every measure, and the engine's value divided by the bare one.
// Run under a display and a session bus: xvfb-run -a dbus-run-session -- corvel-bench
//   --runs R      process runs per subject (default 5)
//   --calls N     calls per measure inside one run (default 1000)
//   --bursts B    concurrent bursts per run, of which the median counts (default 5)
//   --no-warmup   skip the discarded first round
//   --only NAME   run one subject only, "bare" or "engine" (for profiling; prints no table)
//   --verbose     print every run's values
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_page.h"
#include "tests/support/loopback_server.h"
#include "bench/process_memory.h"
#include "tests/support/app_process.h"
#include "tests/support/temp_dir.h"

namespace {

using BenchServer = corvel_test::LoopbackServer;
using Values = std::map<std::string, double>;

struct Subject {
  std::string name;
  std::string binary;
  bool url_as_argument = false;  // the bare program takes it as argv[1], the engine app from CORVEL_TEST_URL
};

struct Options {
  int runs = 5;
  bool warmup = true;
  bool verbose = false;
  std::string only;
  corvel_bench::PageSettings page;
};

// The rows of the table, in order: key, label, digits after the point.
struct Row {
  const char* key;
  std::string label;
  int digits;
};

std::vector<Row> rows(int calls) {
  std::string n = std::to_string(calls);
  return {
      {"start", "process start to first page script (ms)", 0},
      {"fetch", "sequential scheme round trip (ms, mean of " + n + ")", 3},
      {"message", "sequential message round trip (ms, mean of " + n + ")", 3},
      {"concurrentFetch", n + " concurrent scheme calls (ms, median of bursts)", 1},
      {"concurrentMessage", n + " concurrent message calls (ms, median of bursts)", 1},
      {"ownPeakLoaded", "UI process peak RSS after load (MiB)", 1},
      {"treePeakLoaded", "all processes peak RSS after load (MiB)", 1},
      {"treePssLoaded", "all processes PSS after load (MiB)", 1},
      {"ownPeakAfter", "UI process peak RSS after the calls (MiB)", 1},
      {"treePeakAfter", "all processes peak RSS after the calls (MiB)", 1},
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

void add_memory(Values& values, const corvel_bench::TreeMemory& m, const std::string& when) {
  values["ownPeak" + when] = m.own_peak_mib;
  values["treePeak" + when] = m.tree_peak_mib;
  if (when == "Loaded") values["treePss" + when] = m.tree_pss_mib;
}

// A checked echo answer: the bare program wraps the body, the test app's echo names its type too.
bool echoed(const nlohmann::json& r, const char* key) {
  if (!r.contains(key)) return false;
  const nlohmann::json& answer = r[key];
  return answer.is_object() && answer.contains("payload") && answer["payload"] == nlohmann::json::object();
}

std::optional<Values> read_measures(const nlohmann::json& r, double started, std::string& error) {
  if (r.contains("error")) return error = "page: " + r["error"].dump(), std::nullopt;
  if (!echoed(r, "sampleFetch") || !echoed(r, "sampleMessage")) {
    return error = "unexpected echo answers: " + r.dump(), std::nullopt;
  }
  Values v;
  for (const char* key : {"firstScript", "fetchMs", "messageMs", "concurrentFetchMs", "concurrentMessageMs"}) {
    if (!r.contains(key) || !r[key].is_number()) return error = std::string("no number for ") + key, std::nullopt;
  }
  v["start"] = r["firstScript"].get<double>() - started;
  v["fetch"] = r["fetchMs"];
  v["message"] = r["messageMs"];
  v["concurrentFetch"] = r["concurrentFetchMs"];
  v["concurrentMessage"] = r["concurrentMessageMs"];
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

std::optional<Values> run_once(BenchServer& server, const Subject& subject, std::string& error) {
  server.clear();
  corvel_test::TempDir home;
  std::map<std::string, std::string> env{{"XDG_DATA_HOME", home.str() + "/data"},
                                         {"XDG_CACHE_HOME", home.str() + "/cache"},
                                         {"XDG_CONFIG_HOME", home.str() + "/config"}};
  std::vector<std::string> args;
  if (subject.url_as_argument) {
    args.push_back(server.url("/"));
  } else {
    env["CORVEL_TEST_URL"] = server.url("/");
  }
  double started = now_ms();
  corvel_test::AppProcess app(subject.binary, env, args);
  auto loaded = await_report(server, app, "loaded", 60);
  if (!loaded) return error = "no page load within 60 s; stderr:\n" + tail(app.err(), 15), std::nullopt;
  corvel_bench::TreeMemory at_load = corvel_bench::tree_memory(app.pid());
  auto report = await_report(server, app, "bench", 300);
  if (!report) return error = "no results within 300 s; stderr:\n" + tail(app.err(), 15), std::nullopt;
  corvel_bench::TreeMemory after = corvel_bench::tree_memory(app.pid());
  app.terminate();
  app.wait();
  auto values = read_measures(*report, started, error);
  if (!values) return std::nullopt;
  add_memory(*values, at_load, "Loaded");
  add_memory(*values, after, "After");
  return values;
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

void print_table(const Options& options, const std::map<std::string, std::vector<Values>>& results) {
  auto medians = [&](const std::string& subject, const std::string& key) {
    std::vector<double> v;
    for (const Values& run : results.at(subject)) {
      if (run.count(key)) v.push_back(run.at(key));
    }
    return v.empty() ? std::optional<double>() : median(v);
  };
  std::printf("\n%-58s %12s %12s %8s\n", "measure (median)", "bare", "engine", "ratio");
  std::printf("%s\n", std::string(93, '-').c_str());
  for (const Row& row : rows(options.page.calls)) {
    auto bare = medians("bare", row.key);
    auto engine = medians("engine", row.key);
    if (!bare || !engine) continue;
    std::printf("%-58s %12.*f %12.*f %8.2f\n", row.label.c_str(), row.digits, *bare, row.digits, *engine,
                *bare > 0 ? *engine / *bare : 0.0);
  }
  std::printf("\nruns per subject: %zu bare, %zu engine; calls per measure: %d (sequential after %d warm-up calls, "
              "concurrent as the median of %d bursts); ratio = engine / bare\n",
              results.at("bare").size(), results.at("engine").size(), options.page.calls, options.page.warmup,
              options.page.bursts);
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
    } else if (a == "--no-warmup") {
      options.warmup = false;
    } else if (a == "--verbose") {
      options.verbose = true;
    } else if (a == "--only" && has_value && (std::strcmp(argv[i + 1], "bare") == 0 ||
                                              std::strcmp(argv[i + 1], "engine") == 0)) {
      options.only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--runs R] [--calls N] [--bursts B] [--no-warmup] [--verbose] "
                   "[--only bare|engine]\n", argv[0]);
      std::exit(2);
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse(argc, argv);
  const std::vector<Subject> subjects{{"bare", CORVEL_BENCH_BARE_BINARY, true},
                                      {"engine", CORVEL_TEST_APP_BINARY, false}};
  BenchServer server;
  server.page("/", corvel_bench::bench_page(options.page));
  std::map<std::string, std::vector<Values>> results{{"bare", {}}, {"engine", {}}};
  int failures = 0;
  for (int round = options.warmup ? -1 : 0; round < options.runs; ++round) {
    // Alternate which subject goes first, so drifting load on the machine hits both alike.
    for (size_t k = 0; k < subjects.size(); ++k) {
      const Subject& subject = subjects[(k + static_cast<size_t>(round + 1)) % subjects.size()];
      if (!options.only.empty() && subject.name != options.only) continue;
      std::string error;
      std::optional<Values> values = run_once(server, subject, error);
      if (!values) {
        ++failures;
        std::fprintf(stderr, "%s run %d failed: %s\n", subject.name.c_str(), round, error.c_str());
        continue;
      }
      if (options.verbose || round < 0 || !options.only.empty()) print_run(subject.name, round, *values);
      if (round >= 0) results[subject.name].push_back(*values);
    }
  }
  if (!options.only.empty()) return failures ? 1 : 0;
  if (results["bare"].empty() || results["engine"].empty()) {
    std::fprintf(stderr, "no complete runs to compare\n");
    return 1;
  }
  print_table(options, results);
  return failures ? 1 : 0;
}
