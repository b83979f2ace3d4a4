#pragma once
// Runs an application binary as a child process with extra environment, capturing its output.
#include <map>
#include <string>
#include <vector>

namespace corvel_test {

class AppProcess {
 public:
  AppProcess(const std::string& binary, const std::map<std::string, std::string>& env,
             std::vector<std::string> args = {});
  ~AppProcess();
  AppProcess(const AppProcess&) = delete;

  int pid() const { return pid_; }
  // Waits for the process to end; its exit status (or 128 + signal). One that has not ended within
  // the tests' patience is killed, and the test fails.
  int wait();
  // Waits until its standard output contains `text` (at least `times` times); false if it ends first.
  // Like every wait of the tests, these fail the test when they run out of patience.
  bool wait_for_out(const std::string& text, size_t times = 1);
  // The same for its standard error (log records, for instance).
  bool wait_for_err(const std::string& text);
  // Whether it still runs; reads its output for up to 100 ms meanwhile.
  bool running();
  // Asks it to stop (SIGTERM) if it still runs.
  void terminate();
  // Everything written so far; complete once `wait` has returned.
  std::string out();
  std::string err();

 private:
  void drain();
  void step();
  int pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  bool finished_ = false;
  int status_ = -1;
  std::string out_;
  std::string err_;
};

}  // namespace corvel_test
