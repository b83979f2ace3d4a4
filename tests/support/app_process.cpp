#include "tests/support/app_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/support/patience.h"

extern char** environ;

namespace corvel_test {

AppProcess::AppProcess(const std::string& binary, const std::map<std::string, std::string>& env,
                       std::vector<std::string> args) {
  int out_pipe[2], err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);

  std::map<std::string, std::string> merged;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    auto eq = entry.find('=');
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (auto& [k, v] : env) merged[k] = v;
  // Under AddressSanitizer, whole allocation stacks: what the accessibility bridge keeps in
  // libdbus's queues is allocated through GLib, whose frames the fast unwinder cannot cross, and
  // only a whole stack names libdbus, the system library the leak suppressions name for it.
  if (auto asan = merged.find("ASAN_OPTIONS");
      asan != merged.end() && asan->second.find("fast_unwind_on_malloc") == std::string::npos) {
    asan->second += ":fast_unwind_on_malloc=0";
  }
  std::vector<std::string> env_text;
  for (auto& [k, v] : merged) env_text.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : env_text) envp.push_back(s.data());
  envp.push_back(nullptr);
  args.insert(args.begin(), binary);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int spawned = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (spawned != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    throw std::runtime_error("cannot start " + binary + ": " + std::strerror(spawned));
  }
  out_fd_ = out_pipe[0];
  err_fd_ = err_pipe[0];
}

AppProcess::~AppProcess() {
  terminate();
  wait();
}

void AppProcess::drain() {
  char buffer[4096];
  for (auto [fd, text] : {std::pair{&out_fd_, &out_}, std::pair{&err_fd_, &err_}}) {
    if (*fd < 0) continue;
    for (;;) {
      pollfd p{*fd, POLLIN, 0};
      // The zero timeout ends the loop when nothing is pending, where read would block. A hang-up
      // counts as ready, so read then returns 0 and the descriptor is closed.
      if (poll(&p, 1, 0) <= 0) break;
      ssize_t n = read(*fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(*fd);
        *fd = -1;
        break;
      }
      text->append(buffer, static_cast<size_t>(n));
    }
  }
}

// Reads what the child wrote within the next 100 ms and notes whether it has ended. Waits keep
// reading, so a chatty child never blocks on a full pipe.
void AppProcess::step() {
  pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  poll(fds, 2, 100);
  drain();
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // What it wrote before it ended; a process it left behind may hold the pipes open, so the rest
  // is read for a few seconds at most.
  const auto until = Clock::now() + std::chrono::seconds(3);
  while ((out_fd_ >= 0 || err_fd_ >= 0) && Clock::now() < until) {
    pollfd open_fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    poll(open_fds, 2, 100);
    drain();
  }
  for (int* fd : {&out_fd_, &err_fd_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  finished_ = true;
}

int AppProcess::wait() {
  const auto deadline = Clock::now() + patience();
  while (!finished_ && Clock::now() < deadline) step();
  if (finished_) return status_;
  // A child that outlives its patience is killed, so that no test run is left waiting for it.
  kill(pid_, SIGKILL);
  while (!finished_) step();
  ADD_FAILURE() << "waited " << patience().count() / 1000 << " s for pid " << pid_ << " to end; killed it";
  return status_;
}

namespace {

std::string tail(const std::string& text) { return text.size() > 1500 ? "..." + text.substr(text.size() - 1500) : text; }

}  // namespace

bool AppProcess::wait_for_out(const std::string& text, size_t times) {
  auto count = [&] {
    size_t found = 0;
    for (size_t at = out_.find(text); at != std::string::npos; at = out_.find(text, at + text.size())) ++found;
    return found;
  };
  const auto deadline = Clock::now() + patience();
  while (count() < times) {
    if (finished_) return false;
    if (Clock::now() >= deadline) {
      give_up(std::to_string(times) + " times \"" + text + "\" on the standard output of pid " + std::to_string(pid_),
              "the output " + tail(out_));
    }
    step();
  }
  return true;
}

bool AppProcess::running() {
  if (!finished_) step();
  return !finished_;
}

bool AppProcess::wait_for_err(const std::string& text) {
  const auto deadline = Clock::now() + patience();
  while (err_.find(text) == std::string::npos) {
    if (finished_) return false;
    if (Clock::now() >= deadline) {
      give_up("\"" + text + "\" on the standard error of pid " + std::to_string(pid_), "the log " + tail(err_));
    }
    step();
  }
  return true;
}

void AppProcess::terminate() {
  if (!finished_ && pid_ > 0) kill(pid_, SIGTERM);
}

std::string AppProcess::out() {
  if (!finished_) drain();
  return out_;
}

std::string AppProcess::err() {
  if (!finished_) drain();
  return err_;
}

}  // namespace corvel_test
