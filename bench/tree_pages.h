#pragma once
// Resident memory of a process tree with every physical page counted once, read from
// /proc/PID/pagemap and /proc/kpagecount (both need root for the page frame numbers). Unlike PSS,
// which splits each shared page among whatever processes map it, neither figure moves when other
// programs on the machine load or drop the same libraries.
#include <optional>
#include <string>
#include <vector>

namespace corvel_bench {

struct TreePages {
  double resident_mib = 0;  // every page any process of the tree maps, once
  double unique_mib = 0;    // the part of it that no process outside the tree maps
};

// Nothing when the frame numbers cannot be read (not root); `error` says why.
std::optional<TreePages> tree_pages(const std::vector<int>& pids, std::string& error);

}  // namespace corvel_bench
