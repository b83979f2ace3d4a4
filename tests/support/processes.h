#pragma once
// Other processes as /proc shows them, for tests that watch what a driver starts. Any of them may
// end while it is being read: a process that cannot be read is gone.
#include <filesystem>
#include <optional>
#include <vector>

namespace corvel_test {

// The state letter and parent of a process from /proc/<pid>/stat.
struct ProcState {
  char state = 0;
  int parent = 0;
};

// None once the process is gone.
std::optional<ProcState> proc_state(int pid);

// Gone, or a zombie waiting to be reaped.
bool ended(int pid);

// The running children of `parent` that run `binary`.
std::vector<int> children_running(int parent, const std::filesystem::path& binary);

}  // namespace corvel_test
