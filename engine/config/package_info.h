#pragma once
// The package information compiled into the program.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/error.h"

namespace corvel {

// A semantic version (semver.org 2.0.0).
struct SemVer {
  uint64_t major = 0;
  uint64_t minor = 0;
  uint64_t patch = 0;
  std::vector<std::string> pre;    // pre-release identifiers
  std::vector<std::string> build;  // build metadata identifiers

  // Fails with an `Anyhow` error naming the text and what is wrong with it.
  static EngineResult<SemVer> parse(std::string_view text);
  std::string to_string() const;

  bool operator==(const SemVer&) const = default;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string crate_name;  // package name of the application code
};

}  // namespace corvel
