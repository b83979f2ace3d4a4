// Links handed to the product from outside: whatever a link says, what it loads is a page of a
// trusted origin that reads back as itself, or nothing.
#include <cstdlib>
#include <string>

#include "app/link_target.h"
#include "engine/url/url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const nuvel::TrustedOrigins trusted{"https://auth.nuvel.com", {"https://login.provider.example"}};
  const std::string_view link(reinterpret_cast<const char*>(data), size);
  auto target = nuvel::link_target(trusted, "com.nuvel.nuvelauth", link);
  if (!target) {
    if (target.error().empty()) std::abort();
    return 0;
  }
  auto url = corvel::parse_url(*target);
  if (!url || url->has_credentials()) std::abort();
  if (url->origin() != trusted.sign_in && url->origin() != trusted.providers[0]) std::abort();
  if (url->href() != *target) std::abort();
  // What it loads is itself a link the product takes, to the same place.
  auto again = nuvel::link_target(trusted, "com.nuvel.nuvelauth", *target);
  if (!again || *again != *target) std::abort();
  return 0;
}
