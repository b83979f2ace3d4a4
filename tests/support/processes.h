#pragma once
// Other processes as /proc shows them, for tests that watch what a driver starts. Any of them may
// end while it is being read: a process that cannot be read is gone.
#include <filesystem>
#include <optional>
#include <string>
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

// The running processes below `root` (children, their children, ...) whose program file is named
// `name` ("WebKitWebProcess").
std::vector<int> descendants_named(int root, const std::string& name);

// The resident memory of a process in kB (VmRSS); 0 once it is gone.
long resident_kb(int pid);

// The running children of `parent` that run `binary`.
std::vector<int> children_running(int parent, const std::filesystem::path& binary);

// Every running process of the machine that runs `binary`, whoever started it.
std::vector<int> processes_running(const std::filesystem::path& binary);

}  // namespace corvel_test
