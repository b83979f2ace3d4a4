// URL reading: alone and against a base, the serialisation read back unchanged, the pattern
// components, and the local-page rule built on them.
#include <cstdlib>

#include "engine/ipc/local_origin.h"
#include "engine/ipc/url_pattern.h"
#include "engine/url/url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto url = corvel::parse_url(text)) {
    // A serialisation reads back as the same URL.
    auto again = corvel::parse_url(url->href());
    if (!again || again->href() != url->href()) std::abort();
    (void)url->origin();
  }
  static const corvel::Url base = *corvel::parse_url("https://user:pass@example.com:8443/a/b?q#f");
  (void)corvel::parse_url(text, &base);
  (void)corvel::UrlComponents::parse(text);
  (void)corvel::is_local_url(text, "corvel://localhost", [](std::string_view scheme) { return scheme == "app"; });
  return 0;
}
