#pragma once
// Runs script expressions in a page, one at a time, as the test asks. The page (served with
// `driven_page`) fetches "/step/<webview label>/<n>" until the test has put step n there, awaits the
// expression and reports {kind: "step-<label>-<n>", ok: value} or {kind: ..., error: reason}.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/loopback_server.h"
#include "tests/support/pages.h"

namespace corvel_test {

// In the page: `I` (the bridge internals), `call(command, args)` settling to {ok} or {error},
// `until(f)` resolving once `f()` resolves to something truthy.
inline std::string driven_page(const std::string& title, const std::string& body = "",
                               const std::string& head_script = "") {
  return test_page(head_script + R"(
    const I = window.__CORVEL_INTERNALS__;
    const call = (command, args) => settle(I.invoke(command, args));
    const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    const until = async (f) => { for (;;) { const v = await f(); if (v) return v; await pause(20); } };
    (async () => {
      const me = I.metadata.currentWebview.label;
      for (let n = 0; ; n++) {
        const step = await until(async () => {
          const r = await fetch('/step/' + me + '/' + n);
          return r.ok ? r.text() : null;
        });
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

  // The report of one expression: {"ok": value} or {"error": text}.
  nlohmann::json run(const std::string& expression) {
    const std::string n = std::to_string(next_++);
    server_.page("/step/" + label_ + "/" + n, expression, "text/javascript");
    return server_.wait_for("step-" + label_ + "-" + n);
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
