#pragma once
// What a process tree costs while it does nothing: processor time from each thread's scheduler
// statistics (/proc/PID/task/TID/schedstat, nanoseconds on a processor, finer than the ticks of
// utime) and its context switches, summed over every thread of the tree.
#include <map>
#include <utility>
#include <vector>

namespace corvel_bench {

struct ThreadCounts {
  // (process, thread) -> nanoseconds on a processor, context switches (voluntary and not)
  std::map<std::pair<int, int>, std::pair<double, double>> threads;
};

ThreadCounts thread_counts(const std::vector<int>& pids);

struct IdleCost {
  double cpu_ms = 0;
  double switches = 0;
};

// Between two readings: threads that started in between count from zero, threads that ended
// are missing from the later reading and count nothing.
IdleCost idle_cost(const ThreadCounts& before, const ThreadCounts& after);

}  // namespace corvel_bench
