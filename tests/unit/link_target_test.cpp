// Links into the product: what the main window loads for each, and what is refused and why.
#include "app/link_target.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kScheme = "com.nuvel.nuvelauth";

const nuvel::TrustedOrigins& trusted() {
  static const nuvel::TrustedOrigins origins =
      *nuvel::trusted_origins("https://auth.nuvel.com/", "https://login.provider.example https://sso.other.example:8443");
  return origins;
}

struct Loaded {
  const char* link;
  const char* address;
};

const Loaded kLoaded[] = {
    {"com.nuvel.nuvelauth:/deep/path?x=1", "https://auth.nuvel.com/deep/path?x=1"},
    {"com.nuvel.nuvelauth://deep/path?x=1#step-2", "https://auth.nuvel.com/deep/path?x=1#step-2"},
    {"COM.Nuvel.NuvelAuth:/case", "https://auth.nuvel.com/case"},
    {"com.nuvel.nuvelauth:/", "https://auth.nuvel.com/"},
    {"com.nuvel.nuvelauth://", "https://auth.nuvel.com/"},
    // A redirect's query carries other addresses, encoded slashes and all.
    {"com.nuvel.nuvelauth:/oauth2redirect?code=a%2Fb&state=s&next=https%3A%2F%2Fx.example%2F",
     "https://auth.nuvel.com/oauth2redirect?code=a%2Fb&state=s&next=https%3A%2F%2Fx.example%2F"},
    {"com.nuvel.nuvelauth:/x#a/../b", "https://auth.nuvel.com/x#a/../b"},
    // What looks like a host after the origin is a path there.
    {"com.nuvel.nuvelauth://@evil.example/x", "https://auth.nuvel.com/@evil.example/x"},
    {"com.nuvel.nuvelauth:/a b", "https://auth.nuvel.com/a%20b"},
    {"com.nuvel.nuvelauth:/caf\xc3\xa9", "https://auth.nuvel.com/caf%C3%A9"},
    {"com.nuvel.nuvelauth:/...", "https://auth.nuvel.com/..."},
    {"https://auth.nuvel.com/reset?token=1", "https://auth.nuvel.com/reset?token=1"},
    {"https://login.provider.example/callback#t", "https://login.provider.example/callback#t"},
    {"https://sso.other.example:8443/", "https://sso.other.example:8443/"},
    {"HTTPS://AUTH.NUVEL.COM/a/../b", "https://auth.nuvel.com/b"},
};

TEST(LinkTarget, LoadsLinksOfItsSchemeAtTheSignInOriginAndAddressesOfTrustedOrigins) {
  for (const Loaded& c : kLoaded) {
    auto target = nuvel::link_target(trusted(), kScheme, c.link);
    ASSERT_TRUE(target) << c.link << ": " << target.error();
    EXPECT_EQ(*target, c.address) << c.link;
  }
}

struct Refused {
  std::string link;
  const char* why;  // part of the reason
};

const Refused kRefused[] = {
    {"http://auth.nuvel.com/", "not trusted"},
    {"https://evil.example/x", "not trusted"},
    {"https://auth.nuvel.com.evil.example/", "not trusted"},
    {"https://sso.other.example/", "not trusted"},
    {"https://user:secret@auth.nuvel.com/", "user name or password"},
    {"https://auth.nuvel.com/a%2Fb", "encoded slash"},
    {"file:///etc/passwd", "scheme \"file\""},
    {"javascript:alert(1)", "scheme \"javascript\""},
    {"com.nuvel.other:/x", "scheme \"com.nuvel.other\""},
    {"/deep/path", "no scheme"},
    {"", "no scheme"},
    {"com.nuvel.nuvelauth:deep", "\":/\""},
    {"com.nuvel.nuvelauth:?x=1", "\":/\""},
    {"com.nuvel.nuvelauth:///evil.example/x", "more than two slashes"},
    {"com.nuvel.nuvelauth:/../admin", "\"..\""},
    {"com.nuvel.nuvelauth:/a/..", "\"..\""},
    {"com.nuvel.nuvelauth:/a/..?x=1", "\"..\""},
    {"com.nuvel.nuvelauth:/a/%2e%2e/b", "\"..\""},
    {"com.nuvel.nuvelauth:/a/.%2E/b", "\"..\""},
    {"com.nuvel.nuvelauth://%2E./b", "\"..\""},
    {"com.nuvel.nuvelauth:/a%2fb", "encoded slash"},
    {"com.nuvel.nuvelauth:/a%2F..%2Fb", "encoded slash"},
    {"com.nuvel.nuvelauth:/a%5Cb", "encoded slash"},
    {"com.nuvel.nuvelauth:/a\\b", "backslash"},
    {"com.nuvel.nuvelauth:/\\evil.example", "backslash"},
    {"com.nuvel.nuvelauth:/a\nb", "control character"},
    {"com.nuvel.nuvelauth:/a?x=\r", "control character"},
    {"com.nuvel.nuvelauth:/a\tb", "control character"},
    {std::string("com.nuvel.nuvelauth:/a") + '\0' + "b", "control character"},
    {"com.nuvel.nuvelauth:/a\x7f", "control character"},
    {"com.nuvel.nuvelauth:/" + std::string(nuvel::kLinkLimit, 'a'), "8 KiB"},
    {"com.nuvel.nuvelauth:/" + std::string(nuvel::kLinkLimit / 3, '"'), "address is longer than 8 KiB"},
    {"com.nuvel.nuvelauth:/a\xff", "not UTF-8"},
    {"com.nuvel.nuvelauth:/a\xc3", "not UTF-8"},
};

TEST(LinkTarget, RefusesEverythingElseSayingWhy) {
  for (const Refused& c : kRefused) {
    auto target = nuvel::link_target(trusted(), kScheme, c.link);
    ASSERT_FALSE(target) << c.link << " loaded " << *target;
    EXPECT_NE(target.error().find(c.why), std::string::npos) << c.link << ": " << target.error();
  }
}

TEST(LinkTarget, TakesLinksUpTo8KiB) {
  const std::string prefix = "https://auth.nuvel.com/";
  const std::string longest = prefix + std::string(nuvel::kLinkLimit - prefix.size(), 'a');
  EXPECT_TRUE(nuvel::link_target(trusted(), kScheme, longest));
  EXPECT_FALSE(nuvel::link_target(trusted(), kScheme, longest + "a"));
}

}  // namespace
