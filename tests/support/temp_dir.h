#pragma once
// A fresh directory under /tmp, removed with everything in it when the object goes.
#include <filesystem>
#include <string>

namespace corvel_test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace corvel_test
