#pragma once
// Keeps two processes from using one data directory at once where no session bus can tell them
// apart: the first holds a lock on a file in the directory for as long as it runs.
#include <filesystem>
#include <string>

#include "runtime/result.h"

namespace corvel {

// The lock file's name inside the data directory.
inline constexpr const char* kDataLockName = "instance.lock";

// Takes the lock of the directory (created when missing) for the rest of the process; the error
// says who holds it. A process that is refused writes nothing: the holder's file stays as it was.
Result<void, std::string> lock_data_directory(const std::filesystem::path& directory);

}  // namespace corvel
