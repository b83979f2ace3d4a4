#pragma once
// Memory of a process and of every process below it (WebKitGTK's web and network processes are
// children of the program that owns the view), read from /proc.
#include <map>
#include <string>
#include <vector>

namespace corvel_bench {

struct TreeMemory {
  double own_peak_mib = 0;    // VmHWM of the process itself
  double tree_peak_mib = 0;   // sum of VmHWM over the process and its descendants
  double tree_pss_mib = 0;    // sum of Pss now: shared pages counted once across the tree
  int processes = 0;
  std::map<int, double> peaks;  // VmHWM in MiB by process id
  std::map<int, std::string> names;  // the command name by process id
  std::map<int, double> pss;         // Pss in MiB by process id
};

// "name pid: peak MiB (PSS MiB)" for every process of the tree, for --verbose.
std::string describe_peaks(const TreeMemory& memory);

std::vector<int> process_tree(int pid);
TreeMemory tree_memory(int pid);
// Sets every peak of the tree back to the process's present resident size (clear_refs 5), so
// that the next reading shows the peak of what ran in between.
void reset_peaks(int pid);
// The peaks of two readings of the same tree taken apart by a reset: each process's higher one.
TreeMemory highest(const TreeMemory& earlier, const TreeMemory& later);

}  // namespace corvel_bench
