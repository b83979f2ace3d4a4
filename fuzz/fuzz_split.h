#pragma once
// Two texts in one input, split at the first NUL byte (the second is empty when there is none),
// so seeds stay readable.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace corvel_fuzz {

inline std::pair<std::string_view, std::string_view> split_at_nul(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t nul = text.find('\0');
  if (nul == std::string_view::npos) return {text, {}};
  return {text.substr(0, nul), text.substr(nul + 1)};
}

}  // namespace corvel_fuzz
