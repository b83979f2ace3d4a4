#pragma once
// Runs script expressions in a page, one at a time, as the test asks. The page (served with
// `driven_page`) fetches "/step/<webview label>/<n>" until the test has put step n there, awaits the
// expression and reports {kind: "step-<label>-<n>", ok: value} or {kind: ..., error: reason}.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/loopback_server.h"
#include "tests/support/patience.h"
#include "tests/support/pages.h"

namespace corvel_test {

// A page's own waits give up before the test's wait for the page's report does, so that the
// failure names what the page waited for.
inline long page_patience_ms() { return static_cast<long>(patience().count()) * 2 / 3; }
constexpr const char* kPageWaitedPrefix = "Error: waited ";

// In the page: `I` (the bridge internals), `call(command, args)` settling to {ok} or {error},
// `until(f, accept)` resolving to what `f()` resolves to once `accept` (by default: truthiness)
// takes it, and throwing, naming `f` and its last value, when it has not within the page's patience.
inline std::string driven_page(const std::string& title, const std::string& body = "",
                               const std::string& head_script = "") {
  return test_page(head_script + R"(
    const I = window.__CORVEL_INTERNALS__;
    const call = (command, args) => settle(I.invoke(command, args));
    const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    const patience = )" + std::to_string(page_patience_ms()) + R"(;
    const until = async (f, accept = (v) => v) => {
      const deadline = Date.now() + patience;
      for (;;) {
        const v = await f();
        if (accept(v)) return v;
        if (Date.now() > deadline) {
          let last;
          try { last = JSON.stringify(v); } catch (e) { last = String(v); }
          throw new Error('waited ' + patience / 1000 + ' s for ' + String(f).slice(0, 300) + '; last value: ' + last);
        }
        await pause(20);
      }
    };
    // The next step comes when the test sends it, however long the test's own waits take.
    const nextStep = async (path) => {
      for (;;) {
        const r = await fetch(path);
        if (r.ok) return r.text();
        await pause(20);
      }
    };
    (async () => {
      const me = I.metadata.currentWebview.label;
      for (let n = 0; ; n++) {
        const step = await nextStep('/step/' + me + '/' + n);
        const kind = 'step-' + me + '-' + n;
        try {
          report({kind, ok: await eval(step)});
        } catch (e) {
          report({kind, error: String(e)});
        }
      }
    })();
  )", body, title);
}

class PageDriver {
 public:
  PageDriver(LoopbackServer& server, std::string label) : server_(server), label_(std::move(label)) {}

  // The report of one expression: {"ok": value} or {"error": text}. A wait that ran out, the
  // page's or the test's, fails the test naming the step.
  nlohmann::json run(const std::string& expression) {
    const std::string n = std::to_string(next_++);
    server_.page("/step/" + label_ + "/" + n, expression, "text/javascript");
    nlohmann::json report;
    try {
      report = server_.wait_for("step-" + label_ + "-" + n);
    } catch (const WaitTimedOut& e) {
      throw WaitTimedOut("step `" + expression.substr(0, 300) + "` of " + label_ + ": " + e.what());
    }
    const nlohmann::json* error = report.contains("error") ? &report["error"] : nullptr;
    if (error && error->is_string() && error->get<std::string>().rfind(kPageWaitedPrefix, 0) == 0) {
      throw WaitTimedOut("step `" + expression.substr(0, 300) + "` of " + label_ + ": " + error->get<std::string>());
    }
    return report;
  }
  // The value of an expression that must not throw.
  nlohmann::json value(const std::string& expression) {
    nlohmann::json report = run(expression);
    return report.contains("ok") ? report["ok"] : nlohmann::json{{"thrown", report["error"]}};
  }

 private:
  LoopbackServer& server_;
  std::string label_;
  int next_ = 0;
};

}  // namespace corvel_test
