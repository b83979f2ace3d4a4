#pragma once
// Every wait of the tests has a bound: a wait that runs out fails the test with what it waited for
// and the last value it saw, so a lost event is a failure with a message and never a hang.
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace corvel_test {

using Clock = std::chrono::steady_clock;

// How long one wait may last: 30 s, or CORVEL_TEST_PATIENCE seconds where that is set.
std::chrono::milliseconds patience();

// What a wait that ran out throws; GoogleTest reports it as the test's failure.
struct WaitTimedOut : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn]] void give_up(const std::string& what, const std::string& last_seen);

// A value as a failure message shows it.
template <class T>
std::string describe(const T& value) {
  if constexpr (std::is_convertible_v<T, std::string>) {
    return std::string(value);
  } else if constexpr (std::is_constructible_v<nlohmann::json, const T&>) {
    return nlohmann::json(value).dump();
  } else {
    return "a value with no text form";
  }
}
template <class T>
std::string describe(const std::optional<T>& value) {
  return value ? describe(*value) : "none";
}

// Calls `probe` until `done(value)` holds, with `pause()` between tries; the value that did.
template <class Probe, class Done, class Pause>
auto eventually(const std::string& what, Probe probe, Done done, Pause pause) {
  const auto deadline = Clock::now() + patience();
  for (;;) {
    auto value = probe();
    if (done(value)) return value;
    if (Clock::now() >= deadline) give_up(what, describe(value));
    pause();
  }
}

// The same, pausing 50 ms between tries.
void pause_briefly();
template <class Probe, class Done>
auto eventually(const std::string& what, Probe probe, Done done) {
  return eventually(what, std::move(probe), std::move(done), pause_briefly);
}

}  // namespace corvel_test
