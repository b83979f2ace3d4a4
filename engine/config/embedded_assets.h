#pragma once
// The asset store compiled into the program: brotli-compressed files by key, plus the CSP hashes
// computed at build time. Read-only, shared by all threads without locks.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/config/assets.h"

namespace corvel {

// Replaces invalid UTF-8 with U+FFFD; NUL bytes are kept.
std::string utf8_lossy(std::string_view bytes);

// The key of an asset: its path with a leading "/" (added when missing), as lossy UTF-8.
std::string asset_key(std::string_view path);

class EmbeddedAssets final : public Assets {
 public:
  // Key -> compressed bytes, which reference static data and are never copied.
  using AssetTable = std::map<std::string, std::span<const uint8_t>, std::less<>>;
  using HashTable = std::map<std::string, std::vector<CspHash>, std::less<>>;

  explicit EmbeddedAssets(AssetTable assets, std::vector<CspHash> global_hashes = {}, HashTable html_hashes = {});

  void setup(const void* app_handle) const override;
  std::optional<std::vector<uint8_t>> get(std::string_view key) const override;
  std::vector<std::pair<std::string, std::span<const uint8_t>>> iter() const override;
  std::vector<CspHash> csp_hashes(std::string_view key) const override;

 private:
  AssetTable assets_;
  std::vector<CspHash> global_hashes_;
  HashTable html_hashes_;
};

}  // namespace corvel
