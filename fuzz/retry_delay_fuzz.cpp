// The delay of the offline page's next try, read from the address of the page on show (a page's
// own address, which pages can change): always between the first and the longest delay, and the
// first for any page but the product's own.
#include <cstdlib>
#include <string>

#include "app/retry_delay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string shown_url(reinterpret_cast<const char*>(data), size);
  const unsigned delay = nuvel::retry_delay(shown_url);
  if (delay < nuvel::kFirstRetryDelay || delay > nuvel::kLongestRetryDelay) std::abort();
  if (shown_url.rfind("corvel://localhost/unreachable.html?", 0) != 0 && delay != nuvel::kFirstRetryDelay) std::abort();
  return 0;
}
