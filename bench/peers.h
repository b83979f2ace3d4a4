#pragma once
// What a user might open the same sign-in page with instead of the engine: GNOME Web in
// application mode and Chromium's app mode, each with a fresh profile, run where installed
// (./scripts/setup --bench-peers). Each subject, the engine and the sandboxed bare program among
// them, loads the same page from the driver's loopback server; the table shows the time from the
// program's start to the page's load event, as the page reports it to that server, and the
// whole process tree's resident memory after the load, each page once.
#include <functional>
#include <string>
#include <vector>

#include "tests/support/loopback_server.h"

namespace corvel_bench {

struct PeerSubject {
  std::string name;
  std::string binary;
  // Arguments before the address; "{profile}" stands for a fresh directory of this run.
  std::vector<std::string> args;
  std::string url_prefix;  // what goes before the address in its argument ("--app=")
  bool url_in_environment = false;  // the engine's test application reads it from CORVEL_TEST_URL
  // Sets up the fresh profile directory for the address before the start; an error text or "".
  std::function<std::string(const std::string& profile, const std::string& url)> prepare;
};

// GNOME Web and Chromium, those of them installed.
std::vector<PeerSubject> installed_peers();

// `runs` rounds, the subjects in alternating order; prints the table. False when a subject
// failed in every round.
bool run_peer_table(corvel_test::LoopbackServer& server, const std::vector<PeerSubject>& subjects, int runs,
                    int settle_ms);

}  // namespace corvel_bench
