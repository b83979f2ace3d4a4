// Addresses in log lines keep no user information, query or fragment.
#include <gtest/gtest.h>

#include "engine/url/address_for_log.h"

namespace {

TEST(AddressForLog, DropsWhatMayCarrySecrets) {
  struct Case {
    const char* url;
    const char* shown;
  };
  const Case cases[] = {
      {"https://auth.nuvel.com/callback?code=SECRET&state=x#token=T", "https://auth.nuvel.com/callback"},
      {"https://user:password@host.example:8443/path", "https://host.example:8443/path"},
      {"com.nuvel.app://callback?code=SECRET", "com.nuvel.app://callback"},
      {"mailto:help@nuvel.com?subject=hello", "mailto:help@nuvel.com"},
      {"file:///etc/hostname", "file:///etc/hostname"},
      {"not a url?code=SECRET", "not a url"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(corvel::address_for_log(c.url), c.shown) << c.url;
}

}  // namespace
