/*
 * Answers questions about other processes from three places under /proc: the stat and status files
 * and the exe link. proc_state is the base of the others, which list the numeric entries of /proc
 * and filter them by state, parent and program. A process may vanish between two reads, so a
 * failed read counts as no match instead of an error.
 */
#include "tests/support/processes.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <system_error>

namespace corvel_test {
namespace {

// The file's text; empty if it cannot be read. A process that ends between the open and the read
// fails the read (ESRCH), and plain reads report that instead of throwing, as stream reads do.
std::string read_proc_file(const std::string& path) {
  std::string text;
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  if (std::ferror(file)) text.clear();
  std::fclose(file);
  return text;
}

}  // namespace

std::optional<ProcState> proc_state(int pid) {
  std::string text = read_proc_file("/proc/" + std::to_string(pid) + "/stat");
  // The program name stands in parentheses and may itself hold spaces or ')', so parsing starts
  // after the last one: "42 (a) b) S 7" gives state S and parent 7.
  auto close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  ProcState state;
  std::istringstream rest(text.substr(close + 1));
  if (!(rest >> state.state >> state.parent)) return std::nullopt;
  return state;
}

bool ended(int pid) {
  std::optional<ProcState> state = proc_state(pid);
  return !state || state->state == 'Z';
}

std::vector<int> descendants_named(int root, const std::string& name) {
  // First a snapshot of child to parent, then a walk upwards from each process. With root 10 and
  // the pairs 20 to 10 and 30 to 20, process 30 climbs to 20, then 10, and is found. Zombies are
  // left out, so a chain through one breaks off.
  std::map<int, int> parents;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::optional<ProcState> state = proc_state(std::stoi(pid));
    if (state && state->state != 'Z') parents[std::stoi(pid)] = state->parent;
  }
  std::vector<int> found;
  for (const auto& [pid, parent] : parents) {
    bool below = false;
    // The entries are read one after another while processes come and go, so the links could form
    // a ring; 64 steps bound the walk.
    for (int at = parent, steps = 0; at > 1 && steps < 64 && !below; ++steps) {
      below = at == root;
      auto up = parents.find(at);
      at = up == parents.end() ? 0 : up->second;
    }
    if (below && std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).filename() == name) {
      found.push_back(pid);
    }
  }
  return found;
}

long resident_kb(int pid) {
  std::string status = read_proc_file("/proc/" + std::to_string(pid) + "/status");
  // A process without this line, such as a zombie, gives 0. The 6 skips "VmRSS:", and strtol
  // passes the blanks and stops before the unit.
  size_t at = status.find("VmRSS:");
  return at == std::string::npos ? 0 : std::strtol(status.c_str() + at + 6, nullptr, 10);
}

namespace {

std::vector<int> running(const std::filesystem::path& binary, std::optional<int> parent) {
  std::vector<int> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    int pid = std::stoi(name);
    std::optional<ProcState> state = proc_state(pid);
    if (!state || (parent && state->parent != *parent) || state->state == 'Z') continue;
    // Compares whole paths, and the exe link names the resolved file, so `binary` must not lead
    // through a symlink.
    if (std::filesystem::read_symlink(entry.path() / "exe", error) == binary) found.push_back(pid);
  }
  return found;
}

}  // namespace

std::vector<int> children_running(int parent, const std::filesystem::path& binary) { return running(binary, parent); }

std::vector<int> processes_running(const std::filesystem::path& binary) { return running(binary, std::nullopt); }

}  // namespace corvel_test
