#pragma once
// The schemes URLs treat specially (hosts are domains or addresses, paths are hierarchical,
// "\" counts as "/"), and the port each implies when a URL writes none.
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvel {

inline constexpr std::string_view kSpecialSchemes[] = {"ftp", "file", "http", "https", "ws", "wss"};

inline bool is_special_scheme(std::string_view scheme) {
  for (std::string_view special : kSpecialSchemes) {
    if (special == scheme) return true;
  }
  return false;
}

// Nothing for "file" and for every scheme that is not special.
inline std::optional<uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

}  // namespace corvel
