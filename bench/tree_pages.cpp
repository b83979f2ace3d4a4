#include "bench/tree_pages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unordered_map>

namespace corvel_bench {
namespace {

constexpr uint64_t kPresent = 1ull << 63;
constexpr uint64_t kFrameMask = (1ull << 55) - 1;

struct Range {
  uint64_t start = 0, end = 0;
};

// The mappings of a process that have resident pages: reading the pagemap of the web process's
// untouched reservations (tens of GiB) would take far longer than the rest.
std::vector<Range> resident_ranges(int pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::vector<Range> out;
  std::string line;
  Range current;
  while (std::getline(smaps, line)) {
    unsigned long long start = 0, end = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx ", &start, &end) == 2) {
      current = {start, end};
    } else if (line.rfind("Rss:", 0) == 0) {
      std::istringstream value(line.substr(4));
      unsigned long kb = 0;
      value >> kb;
      if (kb > 0) out.push_back(current);
    }
  }
  return out;
}

// Adds each present page's frame to `frames`, once per mapping of it in this process.
bool add_frames(int pid, std::unordered_map<uint64_t, uint32_t>& frames, long page, std::string& error) {
  const std::string path = "/proc/" + std::to_string(pid) + "/pagemap";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return error = "cannot open " + path, false;
  std::vector<uint64_t> entries;
  bool any_frame = false, any_present = false;
  for (const Range& range : resident_ranges(pid)) {
    const uint64_t pages = (range.end - range.start) / static_cast<uint64_t>(page);
    entries.resize(pages);
    const off_t at = static_cast<off_t>(range.start / static_cast<uint64_t>(page) * sizeof(uint64_t));
    const ssize_t got = pread(fd, entries.data(), pages * sizeof(uint64_t), at);
    if (got <= 0) continue;  // the mapping went away meanwhile
    for (size_t i = 0; i < static_cast<size_t>(got) / sizeof(uint64_t); ++i) {
      if (!(entries[i] & kPresent)) continue;
      any_present = true;
      const uint64_t frame = entries[i] & kFrameMask;
      if (frame == 0) continue;
      any_frame = true;
      ++frames[frame];
    }
  }
  close(fd);
  // Without the privilege the kernel reports every frame as 0.
  if (any_present && !any_frame) return error = "page frame numbers need root", false;
  return true;
}

}  // namespace

std::optional<TreePages> tree_pages(const std::vector<int>& pids, std::string& error) {
  const long page = sysconf(_SC_PAGESIZE);
  std::unordered_map<uint64_t, uint32_t> frames;  // frame -> mappings of it within the tree
  for (int pid : pids) {
    if (!add_frames(pid, frames, page, error)) return std::nullopt;
  }
  const int counts = open("/proc/kpagecount", O_RDONLY | O_CLOEXEC);
  if (counts < 0) return error = "cannot open /proc/kpagecount", std::nullopt;
  uint64_t unique = 0;
  for (const auto& [frame, within] : frames) {
    uint64_t mapped = 0;
    if (pread(counts, &mapped, sizeof mapped, static_cast<off_t>(frame * sizeof(uint64_t))) != sizeof mapped) continue;
    if (mapped <= within) ++unique;
  }
  close(counts);
  const double mib = static_cast<double>(page) / (1 << 20);
  return TreePages{static_cast<double>(frames.size()) * mib, static_cast<double>(unique) * mib};
}

}  // namespace corvel_bench
