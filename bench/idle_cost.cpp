/*
 * Reads cumulative per-thread counters from /proc for a list of processes, then subtracts an
 * earlier reading from a later one and adds up the differences. Both readings key a thread by
 * process id and thread id, which is how the subtraction pairs them.
 */
#include "bench/idle_cost.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace corvel_bench {
namespace {

double switches_of(const std::filesystem::path& task) {
  std::ifstream status(task / "status");
  double total = 0;
  for (std::string line; std::getline(status, line);) {
    // The match is anchored at the start of the line, so the nonvoluntary line does not also pass
    // the first test.
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
      total += std::stod(line.substr(line.find(':') + 1));
    }
  }
  return total;
}

}  // namespace

ThreadCounts thread_counts(const std::vector<int>& pids) {
  ThreadCounts out;
  for (int pid : pids) {
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
      std::ifstream schedstat(task.path() / "schedstat");
      double on_cpu_ns = 0;
      if (!(schedstat >> on_cpu_ns)) continue;  // the thread ended meanwhile
      const int tid = std::stoi(task.path().filename().string());
      out.threads[{pid, tid}] = {on_cpu_ns, switches_of(task.path())};
    }
  }
  return out;
}

IdleCost idle_cost(const ThreadCounts& before, const ThreadCounts& after) {
  IdleCost cost;
  for (const auto& [thread, now] : after.threads) {
    auto earlier = before.threads.find(thread);
    const std::pair<double, double> from = earlier == before.threads.end() ? std::pair<double, double>{} : earlier->second;
    // Nanoseconds to milliseconds: a thread that went from 1,000,000 to 3,500,000 adds 2.5.
    cost.cpu_ms += (now.first - from.first) / 1e6;
    cost.switches += now.second - from.second;
  }
  return cost;
}

}  // namespace corvel_bench
