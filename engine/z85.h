#pragma once
// Z85, the ZeroMQ base-85 encoding (RFC 32). Input length must be a multiple of 4.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace corvel::z85 {

std::optional<std::string> encode(std::span<const uint8_t> bytes);

}  // namespace corvel::z85
