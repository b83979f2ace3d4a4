/*
 * Sets the one time limit that the tests' waits share and throws the error that ends a wait which
 * outlasts it.
 */
#include "tests/support/patience.h"

#include <cstdlib>
#include <thread>

namespace corvel_test {

std::chrono::milliseconds patience() {
  // Read once, at the first call; later changes to the variable have no effect. Zero, negative or
  // non-numeric text gives 30 s.
  static const std::chrono::milliseconds value = [] {
    const char* set = std::getenv("CORVEL_TEST_PATIENCE");
    long seconds = set ? std::strtol(set, nullptr, 10) : 0;
    return std::chrono::seconds(seconds > 0 ? seconds : 30);
  }();
  return value;
}

void give_up(const std::string& what, const std::string& last_seen) {
  const long seconds = std::chrono::duration_cast<std::chrono::seconds>(patience()).count();
  throw WaitTimedOut("waited " + std::to_string(seconds) + " s for " + what + "; last seen: " +
                     (last_seen.size() > 2000 ? last_seen.substr(0, 2000) + "..." : last_seen));
}

void pause_briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

}  // namespace corvel_test
