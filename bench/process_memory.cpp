/*
 * Finds the processes below a given one through /proc and adds up their peak and proportional
 * memory. Reading and resetting both walk the tree afresh, so processes may come and go between
 * two readings, and highest() merges such readings by process id.
 */
#include "bench/process_memory.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace corvel_bench {
namespace {

// The value in kB of a "Name:   1234 kB" line of a /proc file; 0 when absent.
double field_kb(const std::string& file, const std::string& name) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // The colon is part of the match, so "Pss" does not pick up a line such as "Pss_Anon:".
    if (line.rfind(name + ":", 0) != 0) continue;
    std::istringstream values(line.substr(name.size() + 1));
    double kb = 0;
    values >> kb;
    return kb;
  }
  return 0;
}

// The kernel lists children under the thread that created them, so all threads of the process are
// visited.
std::vector<int> children(int pid) {
  std::vector<int> out;
  std::error_code ignored;
  std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, ignored)) {
    std::ifstream in(task.path() / "children");
    for (int child; in >> child;) out.push_back(child);
  }
  return out;
}

}  // namespace

std::vector<int> process_tree(int pid) {
  std::vector<int> all{pid};
  // The list grows while it is walked, hence the index instead of iterators. If 10 has children 11
  // and 12, and 11 has 13, the result is 10, 11, 12, 13.
  for (size_t i = 0; i < all.size(); ++i) {
    for (int child : children(all[i])) all.push_back(child);
  }
  return all;
}

TreeMemory tree_memory(int pid) {
  TreeMemory out;
  for (int member : process_tree(pid)) {
    std::string proc = "/proc/" + std::to_string(member);
    double peak = field_kb(proc + "/status", "VmHWM") / 1024;
    if (member == pid) out.own_peak_mib = peak;
    out.peaks[member] = peak;
    std::ifstream comm(proc + "/comm");
    std::getline(comm, out.names[member]);
    out.tree_peak_mib += peak;
    out.pss[member] = field_kb(proc + "/smaps_rollup", "Pss") / 1024;
    out.tree_pss_mib += out.pss[member];
    ++out.processes;
  }
  return out;
}

std::string describe_peaks(const TreeMemory& memory) {
  std::string out;
  char line[128];
  for (const auto& [member, peak] : memory.peaks) {
    const auto name = memory.names.find(member);
    const auto pss = memory.pss.find(member);
    std::snprintf(line, sizeof line, " %s %d: %.1f MiB (PSS %.1f);",
                  name == memory.names.end() ? "?" : name->second.c_str(), member, peak,
                  pss == memory.pss.end() ? 0.0 : pss->second);
    out += line;
  }
  return out;
}

TreeMemory highest(const TreeMemory& earlier, const TreeMemory& later) {
  // Names, PSS and the process count stay those of the later reading. A process found only in the
  // earlier one gets a peak but no name, and describe_peaks prints "?" for it.
  TreeMemory out = later;
  out.own_peak_mib = std::max(earlier.own_peak_mib, later.own_peak_mib);
  for (const auto& [member, peak] : earlier.peaks) {
    double& now = out.peaks[member];
    now = std::max(now, peak);
  }
  // Summed again from the merged peaks: {10, 30} and {20, 5} give 20 + 30 = 50, more than either
  // reading's own total.
  out.tree_peak_mib = 0;
  for (const auto& [member, peak] : out.peaks) out.tree_peak_mib += peak;
  return out;
}

void reset_peaks(int pid) {
  for (int member : process_tree(pid)) {
    std::ofstream out("/proc/" + std::to_string(member) + "/clear_refs");
    out << "5";
  }
}

}  // namespace corvel_bench
