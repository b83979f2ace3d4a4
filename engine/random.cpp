/*
 * Draws bytes from getrandom until the buffer is full, and builds whole integers on top by filling
 * their storage, calling fatal when that fails.
 */
#include "engine/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "runtime/fatal.h"

namespace corvel::random {

EngineResult<void> fill(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      // A signal arrived before any byte was read; nothing is lost by asking again.
      if (errno == EINTR) continue;
      return fail(Error(Error::Kind::Csprng, {std::strerror(errno)}));
    }
    // getrandom may return fewer bytes than requested, so the next round continues after them.
    done += static_cast<size_t>(n);
  }
  return {};
}

namespace {
template <class T>
T number_or_die(const char* fatal_text) {
  T value = 0;
  if (!fill(std::span(reinterpret_cast<uint8_t*>(&value), sizeof value))) fatal(fatal_text);
  return value;
}
}  // namespace

uint32_t u32_or_die(const char* fatal_text) { return number_or_die<uint32_t>(fatal_text); }
uint64_t u64_or_die(const char* fatal_text) { return number_or_die<uint64_t>(fatal_text); }

}  // namespace corvel::random
