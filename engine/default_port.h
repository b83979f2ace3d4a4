#pragma once
// The port a web scheme implies when a URL writes none; -1 for schemes without one.
#include <string_view>

namespace corvel {

inline int default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return -1;
}

}  // namespace corvel
