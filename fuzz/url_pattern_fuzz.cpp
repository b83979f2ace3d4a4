// The URL pattern compiler and matcher: a pattern text, a NUL, then a URL to test against it.
#include "engine/ipc/url_pattern.h"
#include "fuzz/fuzz_split.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [pattern, url] = corvel_fuzz::split_at_nul(data, size);
  auto compiled = corvel::UrlPattern::parse(pattern);
  if (!compiled) return 0;
  (void)compiled->test(url);
  for (size_t part = 0; part < corvel::kUrlPartCount; ++part) (void)compiled->component(corvel::UrlPart(part));
  return 0;
}
