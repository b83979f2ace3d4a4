/*
 * Creates a uniquely named directory with mkdtemp and deletes its whole tree on destruction.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace corvel_test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "corvel-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error_code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace corvel_test
