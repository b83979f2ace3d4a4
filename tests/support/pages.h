#pragma once
// Test pages: a head script that runs before anything else of the page, with `report(o)` to
// POST a JSON object back to the loopback server and `settle(p)` to turn a promise into
// {ok: value} or {error: reason}.
#include <string>

namespace corvel_test {

inline std::string test_page(const std::string& head_script, const std::string& body = "",
                             const std::string& title = "Remote sign-in") {
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title + "</title><script>"
         "const report = (o) => fetch('/report', {method: 'POST', body: JSON.stringify(o)});"
         "const settle = (p) => p.then((v) => ({ok: v}), (e) => ({error: e}));" +
         head_script + "</script></head><body>" + body + "</body></html>";
}

}  // namespace corvel_test
