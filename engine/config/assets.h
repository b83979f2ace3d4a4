#pragma once
// The asset provider as the application manager sees it: the embedded store is one implementation.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvel {

// A hash source a content security policy accepts, such as "'sha256-...'".
struct CspHash {
  enum class Kind { Script, Style };
  Kind kind = Kind::Script;
  std::string source;
  bool operator==(const CspHash&) const = default;
};

class Assets {
 public:
  virtual ~Assets() = default;

  // Called once when the event loop is ready; the argument is the application handle, kept opaque
  // here so the store does not depend on the application types.
  virtual void setup(const void* app_handle) const = 0;
  // The decompressed bytes of the asset, or nothing.
  virtual std::optional<std::vector<uint8_t>> get(std::string_view key) const = 0;
  // Every (key, stored bytes) pair.
  virtual std::vector<std::pair<std::string, std::span<const uint8_t>>> iter() const = 0;
  // The global hashes, then those stored for the HTML asset of this key.
  virtual std::vector<CspHash> csp_hashes(std::string_view key) const = 0;
};

}  // namespace corvel
