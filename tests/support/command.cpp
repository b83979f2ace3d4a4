/*
 * Runs a command through popen's shell and reads its output to the end before pclose collects the
 * exit status.
 */
#include "tests/support/command.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace corvel_test {

CommandResult run_command(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
  int status = pclose(pipe);
  // If the shell is ended by a signal, status stays -1.
  if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

}  // namespace corvel_test
