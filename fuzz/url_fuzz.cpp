// URL reading: both readings, the pattern components, and the local-page rule built on them.
#include "engine/ipc/local_origin.h"
#include "engine/ipc/url_pattern.h"
#include "engine/url_parts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)corvel::parse_url_parts(text, corvel::UrlReading::Strict);
  (void)corvel::parse_url_parts(text, corvel::UrlReading::Relaxed);
  (void)corvel::UrlComponents::parse(text);
  (void)corvel::is_local_url(text, "corvel://localhost", [](std::string_view scheme) { return scheme == "app"; });
  return 0;
}
