// Z85 encoding of any bytes: a length that is not a multiple of 4 is refused, others encode to
// five characters per four bytes.
#include <cstdlib>
#include <span>

#include "engine/z85.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto encoded = corvel::z85::encode(std::span<const uint8_t>(data, size));
  if (encoded.has_value() != (size % 4 == 0)) std::abort();
  if (encoded && encoded->size() != size / 4 * 5) std::abort();
  return 0;
}
