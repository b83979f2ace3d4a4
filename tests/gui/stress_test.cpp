// Load bounded in count, not in time: many invokes from two webviews on both transports, and many
// window-and-webview cycles, in the test application.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/app_process.h"
#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"
#include "tests/support/temp_dir.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::LoopbackServer;
using corvel_test::TempDir;

// 25,000 calls per transport per webview, at most 500 in flight; every answer must carry its own
// call's number, and no callback may be run twice (the bridge warns when it finds none).
constexpr const char* kInvokes = R"(
  const I = window.__CORVEL_INTERNALS__;
  const label = I.metadata.currentWebview.label;
  let invokeKey = null;
  const realFetch = window.fetch;
  window.fetch = (url, init) => {
    if (String(url).startsWith('ipc:')) invokeKey = new Headers(init.headers).get('Corvel-Invoke-Key') || invokeKey;
    return realFetch(url, init);
  };
  let missing = 0;
  const warn = console.warn;
  console.warn = (...args) => { if (String(args[0]).includes("Couldn't find callback id")) missing++; warn(...args) };
  const viaMessage = (cmd, payload) => new Promise((resolve, reject) => {
    const callback = I.transformCallback((v) => { I.unregisterCallback(error); resolve(v) }, true);
    const error = I.transformCallback((e) => { I.unregisterCallback(callback); reject(e) }, true);
    window.ipc.postMessage(JSON.stringify({cmd, callback, error, payload, options: {}, __CORVEL_INVOKE_KEY__: invokeKey}));
  });
  const perTransport = 25000, inFlight = 500;
  let settled = 0;
  async function run(send) {
    let answered = 0, wrong = 0, failed = 0, next = 0;
    async function worker() {
      while (next < perTransport) {
        const n = next++;
        try {
          const answer = await send('plugin:test|echo', {n, label});
          if (answer.payload.n === n && answer.payload.label === label) answered++; else wrong++;
        } catch (e) {
          failed++;
        }
        // The run takes as long as the machine needs; the test waits for each stretch of it.
        if (++settled % 2500 === 0) report({kind: 'progress-' + label, settled});
      }
    }
    await Promise.all(Array.from({length: inFlight}, worker));
    return {answered, wrong, failed};
  }
  (async () => {
    await I.invoke('plugin:test|echo', {});  // learns the key
    const scheme = await run((cmd, payload) => I.invoke(cmd, payload));
    const message = await run(viaMessage);
    report({kind: 'progress-' + label, done: true, scheme, message, missing, callbacks: I.callbacks.size});
  })();
)";

TEST(Stress, AHundredThousandInvokesFromTwoWebviewsAreEachAnsweredOnce) {
  LoopbackServer server;
  TempDir data;
  server.page("/", corvel_test::test_page(kInvokes));
  nlohmann::json windows = nlohmann::json::array();
  for (const char* label : {"one", "two"}) {
    windows.push_back({{"label", label}, {"title", label}, {"url", server.url("/")}, {"width", 300}, {"height", 200}});
  }
  AppProcess app(CORVEL_TEST_APP_BINARY, {{"CORVEL_TEST_WINDOWS", windows.dump()}, {"XDG_DATA_HOME", data.str()}});
  for (const char* label : {"one", "two"}) {
    nlohmann::json r;
    do r = server.wait_for(std::string("progress-") + label);
    while (!r.value("done", false));
    SCOPED_TRACE(label);
    EXPECT_EQ(r["scheme"], (nlohmann::json{{"answered", 25000}, {"wrong", 0}, {"failed", 0}}));
    EXPECT_EQ(r["message"], (nlohmann::json{{"answered", 25000}, {"wrong", 0}, {"failed", 0}}));
    EXPECT_EQ(r["missing"], 0);
    EXPECT_EQ(r["callbacks"], 0);  // every callback id was released
  }
  app.terminate();
}

struct Cycle {
  int fds = 0, windows = 0, webviews = 0;
};

std::vector<Cycle> cycles_of(const std::string& out) {
  std::vector<Cycle> cycles;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    Cycle c;
    int n = 0;
    if (std::sscanf(line.c_str(), "cycle %d fds %d windows %d webviews %d", &n, &c.fds, &c.windows, &c.webviews) == 4) {
      cycles.push_back(c);
    }
  }
  return cycles;
}

// The application's lists of what its descriptors refer to, for a failure to show.
std::string descriptor_lines(const std::string& out) {
  std::string lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("descriptors at cycle", 0) == 0) lines += line + "\n";
  }
  return lines;
}

TEST(Stress, FiveHundredWindowAndWebviewCyclesLeaveNoDescriptorsOrRegistryEntriesBehind) {
  TempDir data;
  AppProcess app(CORVEL_TEST_APP_BINARY, {{"CORVEL_TEST_SCENARIO", "cycles"}, {"XDG_DATA_HOME", data.str()}});
  // Each stretch of 25 cycles within the tests' patience, however long all 500 take.
  for (int cycle = 24; cycle < 500; cycle += 25) {
    ASSERT_TRUE(app.wait_for_out("cycle " + std::to_string(cycle) + " fds")) << app.err();
  }
  ASSERT_TRUE(app.wait_for_out("cycles done")) << app.err();
  std::vector<Cycle> cycles = cycles_of(app.out());
  ASSERT_EQ(cycles.size(), 500u) << app.out();
  // Only the configured main window remains after each cycle.
  for (const Cycle& c : cycles) {
    EXPECT_EQ(c.windows, 1);
    EXPECT_EQ(c.webviews, 1);
  }
  // Counted once the closed webview's web process has gone. WebKit opens a few descriptors of its
  // own once and keeps them for the life of the process: a shared-memory file after the first
  // webview and, at its memory-pressure monitor's first poll (a timer, so after no fixed number of
  // cycles; some tens of cycles here), /proc/meminfo, /proc/zoneinfo, /proc/self/cgroup and the
  // usage and limit files of the cgroup's memory controller. From then on the count stays put (seen
  // over 1500 cycles). So the second half of the cycles may keep nothing beyond the first half's
  // level. A level is the lowest count over the last 50 cycles of a half: a descriptor still being
  // closed as the count is taken (the gone web process's pidfd) adds one to a single cycle, while
  // one kept per cycle, or per ten cycles, raises every later count.
  auto level = [&](size_t end) {
    return std::min_element(cycles.begin() + end - 50, cycles.begin() + end,
                            [](const Cycle& a, const Cycle& b) { return a.fds < b.fds; })->fds;
  };
  EXPECT_LE(level(500), level(250)) << descriptor_lines(app.out());
  app.terminate();
}

}  // namespace
