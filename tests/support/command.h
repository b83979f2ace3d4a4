#pragma once
// Runs a shell command for tests that drive command-line tools (installers, validators).
#include <string>

namespace corvel_test {

struct CommandResult {
  int status = -1;     // exit status, or -1 when it did not end normally
  std::string output;  // standard output and standard error together
};

CommandResult run_command(const std::string& command);

}  // namespace corvel_test
