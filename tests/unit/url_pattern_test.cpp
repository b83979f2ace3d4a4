#include "engine/ipc/url_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvel {
namespace {

struct MatchCase {
  const char* pattern;
  const char* url;
  bool expected;
};

class UrlPatternMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(UrlPatternMatch, TestsTheUrl) {
  const MatchCase& c = GetParam();
  auto pattern = UrlPattern::parse(c.pattern);
  ASSERT_TRUE(pattern.ok()) << pattern.error().to_string();
  EXPECT_EQ(pattern->test(c.url), c.expected) << c.pattern << " against " << c.url;
}

const MatchCase kMatchCases[] = {
    // literal text
    {"https://auth.example.com/login", "https://auth.example.com/login", true},
    {"https://auth.example.com/login", "https://auth.example.com/login/", false},
    {"https://auth.example.com/login", "https://auth.example.com/logout", false},
    {"https://auth.example.com/login", "https://AUTH.Example.COM/login", true},
    {"HTTPS://Auth.Example.com/login", "https://auth.example.com/login", true},
    {"https://auth.example.com/Login", "https://auth.example.com/login", false},
    // wildcards, across "/" and "."
    {"https://auth.example.com/*", "https://auth.example.com/", true},
    {"https://auth.example.com/*", "https://auth.example.com/a/b/c", true},
    {"https://auth.example.com/*", "https://auth.example.com", true},
    {"https://*.example.com/*", "https://a.b.example.com/x", true},
    {"https://*.example.com/*", "https://example.com/x", false},
    {"https://*.example.com/*", "https://evilexample.com/x", false},
    {"https://auth.example.com/app/*", "https://auth.example.com/other", false},
    {"https://auth.example.com/app/*", "https://auth.example.com/app/../admin", false},
    // named groups take one segment
    {"https://*.example.com/login/:id", "https://www.example.com/login/42", true},
    {"https://*.example.com/login/:id", "https://www.example.com/login/42/more", false},
    {"https://*.example.com/login/:id", "https://www.example.com/login/", false},
    {"https://:sub.example.com/", "https://a.example.com/", true},
    {"https://:sub.example.com/", "https://a.b.example.com/", false},
    {"https://example.com/:a-:b", "https://example.com/x-y", true},
    // ports
    {"http://127.0.0.1:*/*", "http://127.0.0.1:8080/index.html", true},
    {"http://127.0.0.1:*/*", "http://127.0.0.1/index.html", true},
    {"http://127.0.0.1:*/*", "http://127.0.0.2:8080/", false},
    {"http://localhost:8080/*", "http://localhost:8080/", true},
    {"http://localhost:8080/*", "http://localhost:8081/", false},
    {"http://localhost:8080/*", "http://localhost/", false},
    {"https://example.com/*", "https://example.com:8443/", false},
    // default ports are no ports, in patterns and URLs alike
    {"https://example.com/*", "https://example.com:443/", true},
    {"https://example.com:443/*", "https://example.com/", true},
    {"http://example.com:80/*", "http://example.com/", true},
    {"http://example.com:443/*", "http://example.com/", false},
    // search and hash
    {"https://example.com/*", "https://example.com/a?x=1#top", true},
    {"https://example.com/a?x=1", "https://example.com/a?x=1", true},
    {"https://example.com/a?x=1", "https://example.com/a?x=2", false},
    {"https://example.com/a?x=1", "https://example.com/a?x=1#any", true},
    {"https://example.com/a?*", "https://example.com/a", true},
    {"https://example.com?q=*", "https://example.com/?q=1", true},
    {"https://example.com?q=*", "https://example.com/path?q=1", false},
    {"https://example.com#top", "https://example.com/#top", true},
    {"https://example.com#top", "https://example.com/?a#top", false},
    // scheme and host mismatches
    {"https://example.com/*", "http://example.com/", false},
    {"https://example.com/*", "wss://example.com/", false},
    {"https://example.com/*", "https://example.org/", false},
    {"*://example.com/*", "http://example.com/", true},
    // userinfo
    {"https://example.com/*", "https://user:pw@example.com/", true},
    {"https://user@example.com/*", "https://user@example.com/", true},
    {"https://user@example.com/*", "https://other@example.com/", false},
    // custom and opaque schemes
    {"corvel://localhost", "corvel://localhost", true},
    {"corvel://localhost/*", "corvel://localhost/index.html", true},
    {"corvel://localhost/*", "corvel://otherhost/index.html", false},
    {"data:*", "data:text/html,hi", true},
    // escapes
    {"https://example.com/a\\*b", "https://example.com/a*b", true},
    {"https://example.com/a\\*b", "https://example.com/axxb", false},
    // text that is no absolute URL
    {"https://example.com/*", "/relative/path", false},
    {"https://example.com/*", "", false},
    {"https://example.com/*", "https://example.com:99999/", false},
    {"https://example.com/*", "https://exa mple.com/", false},
    // tested URLs are read as a browser reads them
    {"http://127.0.0.1:*/*", "http://0x7f.1:8080/", true},
    {"http://127.0.0.1:*/*", "http:127.0.0.1:8080/", true},
    {"https://xn--bcher-kva.example/*", "https://B\xC3\xBC" "cher.example/x", true},
    {"https://example.com/a\\^b", "https://example.com/a^b", true},
    {"https://example.com/%zz", "https://example.com/%zz", true},
};

INSTANTIATE_TEST_SUITE_P(Table, UrlPatternMatch, testing::ValuesIn(kMatchCases));

TEST(UrlPattern, ComponentsTheTextDoesNotGiveFollowTheConstructorRules) {
  struct Case {
    const char* pattern;
    std::vector<std::string> expected;  // protocol ... hash
  };
  const Case cases[] = {
      {"https://example.com", {"https", "*", "*", "example.com", "", "*", "*", "*"}},
      {"https://example.com/*", {"https", "*", "*", "example.com", "", "/*", "*", "*"}},
      {"https://example.com?q", {"https", "*", "*", "example.com", "", "/", "q", "*"}},
      {"https://example.com#h", {"https", "*", "*", "example.com", "", "/", "", "h"}},
      {"https://u:1234@example.com:8080/a?b#c", {"https", "u", "1234", "example.com", "8080", "/a", "b", "c"}},
      // ":p" is a group, so the userinfo stays one username pattern
      {"https://u:p@example.com/", {"https", "u:p", "*", "example.com", "", "/", "*", "*"}},
      {"https://example.com:443/", {"https", "*", "*", "example.com", "", "/", "*", "*"}},
      {"custom://host?q", {"custom", "*", "*", "host", "", "", "q", "*"}},
      {"data:*", {"data", "*", "*", "", "", "*", "*", "*"}},
  };
  for (const Case& c : cases) {
    auto pattern = UrlPattern::parse(c.pattern);
    ASSERT_TRUE(pattern.ok()) << c.pattern << ": " << pattern.error().to_string();
    EXPECT_EQ(pattern->source(), c.pattern);
    for (size_t i = 0; i < kUrlPartCount; ++i) {
      EXPECT_EQ(pattern->component(static_cast<UrlPart>(i)), c.expected[i]) << c.pattern << " component " << i;
    }
  }
}

TEST(UrlPattern, RefusesTextsItCannotCompile) {
  const char* refused[] = {
      "/relative/*",                  // no protocol
      "example.com",                  // no protocol either: a bare path
      "https://example.com/(\\d+)",   // regular expression groups
      "http{s}?://example.com/*",     // "{...}" groups
      "https://example.com/:id?",     // modifier after a group
      "https://example.com/*+",       // modifier after a wildcard
      "https://example.com/:id/:id",  // a group name used twice
      "https://example.com:80a/",     // port that is no number
      "https://example.com:70000/",   // port out of range
      "https://exa mple.com/",        // forbidden hostname character
      "ht^tp://example.com/",         // forbidden protocol character
      "https://example.com/a\\",      // unfinished escape
  };
  for (const char* text : refused) {
    auto pattern = UrlPattern::parse(text);
    ASSERT_FALSE(pattern.ok()) << text;
    EXPECT_EQ(pattern.error().kind(), Error::Kind::Anyhow);
    EXPECT_NE(pattern.error().to_string().find(text), std::string::npos) << pattern.error().to_string();
  }
}

TEST(UrlPattern, ParsedUrlsAreCanonical) {
  auto url = UrlComponents::parse("HTTPS://User@Auth.Example.COM:443/a b/./c/../d?x y#f g");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ((*url)[UrlPart::Protocol], "https");
  EXPECT_EQ((*url)[UrlPart::Username], "User");
  EXPECT_EQ((*url)[UrlPart::Hostname], "auth.example.com");
  EXPECT_EQ((*url)[UrlPart::Port], "");
  EXPECT_EQ((*url)[UrlPart::Pathname], "/a%20b/d");
  EXPECT_EQ((*url)[UrlPart::Search], "x%20y");
  EXPECT_EQ((*url)[UrlPart::Hash], "f%20g");

  auto ipv6 = UrlComponents::parse("http://[::1]:8080/");
  ASSERT_TRUE(ipv6.has_value());
  EXPECT_EQ((*ipv6)[UrlPart::Hostname], "[::1]");
  EXPECT_EQ((*ipv6)[UrlPart::Port], "8080");
  auto pattern = UrlPattern::parse("http://[\\:\\:1]:*/*");
  ASSERT_TRUE(pattern.ok()) << pattern.error().to_string();
  EXPECT_TRUE(pattern->test(*ipv6));
}

}  // namespace
}  // namespace corvel
