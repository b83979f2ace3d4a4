#pragma once
// Memory of a process and of every process below it (WebKitGTK's web and network processes are
// children of the program that owns the view), read from /proc.
#include <vector>

namespace corvel_bench {

struct TreeMemory {
  double own_peak_mib = 0;    // VmHWM of the process itself
  double tree_peak_mib = 0;   // sum of VmHWM over the process and its descendants
  double tree_pss_mib = 0;    // sum of Pss now: shared pages counted once across the tree
  int processes = 0;
};

std::vector<int> process_tree(int pid);
TreeMemory tree_memory(int pid);

}  // namespace corvel_bench
