#pragma once
// The operating system's secure random source.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/error.h"

namespace corvel::random {

// Fills the buffer from getrandom; a failure is the `Csprng` error.
EngineResult<void> fill(std::span<uint8_t> out);
// A random unsigned 32-bit or 64-bit number; failure is fatal with the given text.
uint32_t u32_or_die(const char* fatal_text);
uint64_t u64_or_die(const char* fatal_text);

}  // namespace corvel::random
