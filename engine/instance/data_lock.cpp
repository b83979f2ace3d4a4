#include "engine/instance/data_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace corvel {
namespace {

std::string holder_of(int fd) {
  char text[32] = {};
  ssize_t got = pread(fd, text, sizeof text - 1, 0);
  std::string pid = got > 0 ? std::string(text, static_cast<size_t>(got)) : "";
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
  return pid.empty() ? "another process" : "process " + pid;
}

}  // namespace

Result<void, std::string> lock_data_directory(const std::filesystem::path& directory) {
  std::error_code made;
  std::filesystem::create_directories(directory, made);
  const std::filesystem::path file = directory / kDataLockName;
  // Not inherited: a web process that outlived this one would hold the lock on its behalf.
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot open the lock file " + file.string() + ": " + std::strerror(errno));
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    std::string holder = why == EWOULDBLOCK ? holder_of(fd) : "";
    close(fd);
    if (why != EWOULDBLOCK) return fail("cannot lock " + file.string() + ": " + std::strerror(why));
    return fail("the data directory " + directory.string() + " is in use by " + holder + " (it holds the lock " +
                file.string() + ")");
  }
  // Ours now: it names this process for the next one to say who holds it. The descriptor stays
  // open, and the lock with it, until the process ends.
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    return fail("cannot write the lock file " + file.string() + ": " + std::strerror(errno));
  }
  return {};
}

}  // namespace corvel
