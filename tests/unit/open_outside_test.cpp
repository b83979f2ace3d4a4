// Which addresses the engine hands to the desktop: web and mail addresses only.
#include "engine/webview/open_outside.h"

#include <gtest/gtest.h>

namespace {

TEST(OpenOutside, HandsOutOnlyWebAndMailAddresses) {
  struct Case {
    const char* url;
    bool leaves;
  };
  const Case cases[] = {
      {"https://www.nuvel.com/terms", true},
      {"http://127.0.0.1:8080/x?y=1#z", true},
      {"HTTPS://WWW.NUVEL.COM/", true},
      {"mailto:help@nuvel.com", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"steam://run/1", false},
      {"corvel://localhost/index.html", false},
      {"data:text/html,<p>x</p>", false},
      {"/relative/path", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(corvel::may_open_outside(c.url), c.leaves) << c.url;
}

// The refusal comes back as an error value that quotes the address, so a caller can report what
// was turned down.
TEST(OpenOutside, RefusesOtherAddressesWithAnErrorNamingThem) {
  auto refused = corvel::open_outside("file:///etc/passwd");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().to_string().find("file:///etc/passwd"), std::string::npos);
}

}  // namespace
