/*
 * Encodes each four bytes, first byte most significant, as five base-85 digits.
 */
#include "engine/z85.h"

namespace corvel::z85 {
namespace {
constexpr char kAlphabet[] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
}

std::optional<std::string> encode(std::span<const uint8_t> bytes) {
  // Other lengths are refused, not padded; empty input gives an empty string.
  if (bytes.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(bytes.size() * 5 / 4);
  for (size_t i = 0; i < bytes.size(); i += 4) {
    uint32_t value = (uint32_t(bytes[i]) << 24) | (uint32_t(bytes[i + 1]) << 16) | (uint32_t(bytes[i + 2]) << 8) |
                     uint32_t(bytes[i + 3]);
    char chunk[5];
    // Remainders yield the lowest digit first, so filling runs backwards: 0, 0, 0, 86 becomes
    // "00011".
    for (int j = 4; j >= 0; --j) {
      chunk[j] = kAlphabet[value % 85];
      value /= 85;
    }
    out.append(chunk, 5);
  }
  return out;
}

}  // namespace corvel::z85
