// The origins offered Kerberos sign-in: which entries read as origins, and the list libsoup gets.
#include "engine/network/negotiate_origins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/negotiate_origins.h"

namespace {

using corvel::NegotiateOrigins;

struct Reading {
  std::string list;
  std::vector<std::string> origins;  // none expected when `error` is set
  std::string error;                 // a part of the error text
};

TEST(NegotiateOrigins, EntriesReadAsOriginsOrAreRefusedByName) {
  const Reading readings[] = {
      {"", {}, ""},
      {"  \t,, ", {}, ""},
      {"http://intranet.example.com", {"http://intranet.example.com"}, ""},
      {"http://intranet.example.com/", {"http://intranet.example.com"}, ""},
      {"HTTP://Intranet.Example.COM:8080", {"http://intranet.example.com:8080"}, ""},
      {"http://sso:80", {"http://sso"}, ""},  // the scheme's default port is not written
      {"https://a.example:8443, http://b.example http://a.example,http://b.example",
       {"https://a.example:8443", "http://b.example", "http://a.example"}, ""},
      {"http://[::1]:8080 http://127.0.0.1:99", {"http://[::1]:8080", "http://127.0.0.1:99"}, ""},
      {"http://intranet.example.com/login", {}, "http://intranet.example.com/login"},
      {"http://intranet.example.com/?q", {}, "http://intranet.example.com/?q"},
      {"http://intranet.example.com#top", {}, "http://intranet.example.com#top"},
      {"http://user@intranet.example.com", {}, "http://user@intranet.example.com"},
      {"http:intranet.example.com", {}, "http:intranet.example.com"},
      {"http:\\\\intranet.example.com", {}, "http:\\\\intranet.example.com"},
      {"http://intranet.example.com/.", {}, "http://intranet.example.com/."},
      {"https://", {}, "https://"},
      {"ftp://files.example.com", {}, "ftp://files.example.com"},
      {"intranet.example.com", {}, "intranet.example.com"},
      {"http://intranet.example.com:99999", {}, "http://intranet.example.com:99999"},
      {"http://good.example http://bad.example/path", {}, "http://bad.example/path"},
  };
  for (const Reading& r : readings) {
    auto parsed = NegotiateOrigins::parse(r.list);
    if (r.error.empty()) {
      ASSERT_TRUE(parsed) << r.list << ": " << parsed.error();
      EXPECT_EQ(parsed->origins(), r.origins) << r.list;
    } else {
      ASSERT_FALSE(parsed) << r.list << " was read";
      EXPECT_NE(parsed.error().find(r.error), std::string::npos) << parsed.error();
    }
  }
}

struct Listing {
  std::string origins;
  std::string already;  // what the environment had
  std::vector<std::string> addresses;
  std::string trusted;
};

TEST(NegotiateOrigins, TheListKeepsTheHttpsOriginsTheApplicationLoads) {
  const Listing listings[] = {
      // Nothing listed: libsoup's own default (every https origin), or what the desktop set.
      {"", "", {"https://auth.example.com/"}, ""},
      {"", "https://sso.example.com", {"https://auth.example.com/"}, "https://sso.example.com"},
      {"http://intranet.example.com", "", {"https://auth.example.com/sign-in?x=1", "http://other.example/", "corvel://localhost/a"},
       "http://intranet.example.com,https://auth.example.com"},
      {"http://intranet.example.com https://auth.example.com", "", {"https://auth.example.com/"},
       "http://intranet.example.com,https://auth.example.com"},
      {"http://intranet.example.com", "https://sso.example.com,http://intranet.example.com", {},
       "https://sso.example.com,http://intranet.example.com"},
  };
  for (const Listing& l : listings) {
    auto parsed = NegotiateOrigins::parse(l.origins);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->trusted_uris(l.already, l.addresses), l.trusted) << l.origins << " / " << l.already;
  }
}

TEST(NegotiateOrigins, TheProductAddsItsHttpsProvidersOnlyWhenTheSettingListsOrigins) {
  auto none = nuvel::negotiate_origins("", "https://idp.example.com");
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->empty());

  auto some = nuvel::negotiate_origins("http://intranet.example.com", "https://idp.example.com http://plain.example");
  ASSERT_TRUE(some) << some.error();
  EXPECT_EQ(some->origins(), (std::vector<std::string>{"http://intranet.example.com", "https://idp.example.com"}));

  auto bad = nuvel::negotiate_origins("http://intranet.example.com/login", "");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().find("NUVEL_NEGOTIATE_ORIGINS"), std::string::npos) << bad.error();
}

}  // namespace
