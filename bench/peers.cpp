/*
 * Starts one program at a time in a fresh home directory, waits until its page reports the load
 * event to the loopback server, lets it settle, reads the memory of its process tree and ends it.
 * Successful runs are collected by subject name over several rounds and reduced to medians for the
 * printed table. The server is shared by the runs, so its reports are cleared before a program
 * starts.
 */
#include "bench/peers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "bench/process_memory.h"
#include "bench/tree_pages.h"
#include "tests/support/app_process.h"
#include "tests/support/temp_dir.h"

namespace corvel_bench {
namespace {

struct PeerRun {
  double load_event_ms = 0;
  // Empty when the pages could not be read; the run still counts for its load time.
  std::optional<TreePages> pages;
};

// Milliseconds since the Unix epoch. It has to be the wall clock, not a steady one, because the
// result is subtracted from a time taken in another process.
double now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// Takes a copy, so sorting leaves the caller's values in order. The list must not be empty, since
// n / 2 - 1 would wrap around. {3, 1, 2} gives 2 and {4, 1, 3, 2} gives 2.5.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<std::string> arguments(const PeerSubject& subject, const std::string& profile, const std::string& url) {
  std::vector<std::string> out;
  for (std::string arg : subject.args) {
    // 9 is the length of "{profile}", and only its first occurrence in an argument is replaced.
    // With /tmp/h/profile, "--user-data-dir={profile}" becomes "--user-data-dir=/tmp/h/profile".
    if (size_t at = arg.find("{profile}"); at != std::string::npos) arg.replace(at, 9, profile);
    out.push_back(std::move(arg));
  }
  if (!subject.url_in_environment) out.push_back(subject.url_prefix + url);
  return out;
}

std::optional<PeerRun> run_peer(corvel_test::LoopbackServer& server, const PeerSubject& subject, int settle_ms,
                                std::string& error) {
  // A late report from the previous subject would otherwise be taken for this one's load.
  server.clear();
  // Declared before the process object below, so the directory is destroyed after it.
  corvel_test::TempDir home;
  const std::string url = server.url("/start");
  std::map<std::string, std::string> env{{"HOME", home.str()},
                                         {"XDG_DATA_HOME", home.str() + "/data"},
                                         {"XDG_CACHE_HOME", home.str() + "/cache"},
                                         {"XDG_CONFIG_HOME", home.str() + "/config"}};
  if (subject.url_in_environment) env["CORVEL_TEST_URL"] = url;
  // GNOME Web's web processes reach its user interface over a socket in the runtime directory,
  // which its sandbox shows them only when there is one.
  env["XDG_RUNTIME_DIR"] = home.str() + "/runtime";
  if (mkdir((home.str() + "/runtime").c_str(), 0700) != 0) return error = "cannot make a runtime directory", std::nullopt;
  // The hook gets the same path that arguments() puts in place of "{profile}", so the program
  // opens what was prepared here.
  if (subject.prepare) {
    std::string failed = subject.prepare(home.str() + "/profile", url);
    if (!failed.empty()) return error = failed, std::nullopt;
  }
  // Taken after the preparation, so that only the program's own start is measured.
  const double started = now_ms();
  corvel_test::AppProcess app(subject.binary, env, arguments(subject, home.str() + "/profile", url));
  std::optional<nlohmann::json> loaded;
  // Sixty waits of one second instead of a single long one, so that app.err() is called between
  // them.
  for (int waited = 0; waited < 60 && !loaded; ++waited) {
    loaded = server.wait_for("startLoaded", std::chrono::milliseconds(1000));
    (void)app.err();
  }
  if (!loaded || !(*loaded)["loadEvent"].is_number()) {
    app.terminate();
    app.wait();
    return error = "no load event within 60 s", std::nullopt;
  }
  PeerRun run;
  // The page's loadEvent must also be in epoch milliseconds: 1,000,850 against a start at
  // 1,000,000 gives 850.
  run.load_event_ms = (*loaded)["loadEvent"].get<double>() - started;
  // The wait goes in steps of 250 ms, so a settle_ms of 600 sleeps three times.
  for (int waited = 0; waited < settle_ms; waited += 250) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    (void)app.err();
  }
  // Must come before terminate(), as the /proc entries go away with the processes.
  run.pages = tree_pages(process_tree(app.pid()), error);
  app.terminate();
  app.wait();
  return run;
}

constexpr const char* kWebApp = "org.gnome.Epiphany.WebApp_bench";

// A web application as GNOME Web installs one: a profile directory whose name marks it as one,
// holding the application's desktop file.
std::string make_web_app(const std::string& profile, const std::string& url) {
  const std::filesystem::path dir = std::filesystem::path(profile) / kWebApp;
  std::error_code failed;
  std::filesystem::create_directories(dir, failed);
  if (failed) return "cannot make " + dir.string() + ": " + failed.message();
  std::ofstream(dir / ".app");
  std::ofstream desktop(dir / (std::string(kWebApp) + ".desktop"));
  desktop << "[Desktop Entry]\nName=Bench\nType=Application\nExec=epiphany --application-mode --profile=" << dir.string()
          << " " << url << "\n";
  return desktop ? "" : "cannot write the web application's desktop file";
}

}  // namespace

std::vector<PeerSubject> installed_peers() {
  std::vector<PeerSubject> out;
  if (access("/usr/bin/epiphany-browser", X_OK) == 0) {
    out.push_back({"GNOME Web", "/usr/bin/epiphany-browser",
                   {"--application-mode", "--profile={profile}/" + std::string(kWebApp)}, "", false,
                   make_web_app});
  }
  if (access("/usr/bin/chromium", X_OK) == 0) {
    std::vector<std::string> args{"--user-data-dir={profile}", "--no-first-run", "--no-default-browser-check",
                                  "--password-store=basic"};
    // Chromium refuses to run as root with its sandbox.
    if (geteuid() == 0) args.push_back("--no-sandbox");
    out.push_back({"Chromium", "/usr/bin/chromium", args, "--app=", false});
  }
  return out;
}

bool run_peer_table(corvel_test::LoopbackServer& server, const std::vector<PeerSubject>& subjects, int runs,
                    int settle_ms) {
  std::map<std::string, std::vector<PeerRun>> results;
  for (int round = 0; round < runs; ++round) {
    for (size_t k = 0; k < subjects.size(); ++k) {
      // The starting subject moves on by one each round, so that no subject has a fixed place in
      // the order. With three subjects, round 0 runs 0, 1, 2 and round 1 runs 1, 2, 0.
      const PeerSubject& subject = subjects[(k + static_cast<size_t>(round)) % subjects.size()];
      std::string error;
      if (auto run = run_peer(server, subject, settle_ms, error)) {
        results[subject.name].push_back(*run);
      } else {
        std::fprintf(stderr, "%s peer run %d failed: %s\n", subject.name.c_str(), round, error.c_str());
      }
    }
  }
  std::printf("\n%-22s %26s %30s %24s %6s\n", "subject (median)", "start to load event (ms)",
              "resident, each page once (MiB)", "mapped by no other (MiB)", "runs");
  std::printf("%s\n", std::string(112, '-').c_str());
  bool complete = true;
  for (const PeerSubject& subject : subjects) {
    // Indexing adds an empty list for a subject that had no successful run, which the next test
    // turns into a "failed" row.
    const std::vector<PeerRun>& runs_of = results[subject.name];
    if (runs_of.empty()) {
      std::printf("%-22s %26s\n", subject.name.c_str(), "failed");
      complete = false;
      continue;
    }
    std::vector<double> load, resident, unique;
    for (const PeerRun& run : runs_of) {
      load.push_back(run.load_event_ms);
      if (run.pages) {
        resident.push_back(run.pages->resident_mib);
        unique.push_back(run.pages->unique_mib);
      }
    }
    // A memory column shows 0.0 when no run of the subject had page figures; the last column
    // counts the runs behind the load time.
    std::printf("%-22s %26.0f %30.1f %24.1f %6zu\n", subject.name.c_str(), median(load),
                resident.empty() ? 0.0 : median(resident), unique.empty() ? 0.0 : median(unique), runs_of.size());
  }
  std::printf("each with a fresh profile; memory %d ms after the load event\n", settle_ms);
  return complete;
}

}  // namespace corvel_bench
