// The URL reader beyond the shared conformance cases: why a text fails, bytes that are not
// UTF-8, and the choices made for international domain names.
#include "engine/url/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/url/domain_to_ascii.h"

namespace corvel {
namespace {

using namespace std::string_literals;

TEST(UrlReader, FailuresSayWhy) {
  struct Case {
    std::string input;
    UrlError error;
    std::optional<HostError> host;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"index.html", UrlError::RelativeWithoutBase, std::nullopt, "relative URL without a base"},
      {"", UrlError::RelativeWithoutBase, std::nullopt, "relative URL without a base"},
      {"http://", UrlError::EmptyHost, std::nullopt, "empty host"},
      {"https://user:pw@/x", UrlError::EmptyHost, std::nullopt, "empty host"},
      {"http://a b/", UrlError::InvalidHost, HostError::ForbiddenCodePoint, "invalid domain character"},
      {"http://a%20b/", UrlError::InvalidHost, HostError::ForbiddenCodePoint, "invalid domain character"},
      {"web+app://a<b/", UrlError::InvalidHost, HostError::ForbiddenCodePoint, "invalid domain character"},
      {"https://\xC2\xAD/", UrlError::InvalidHost, HostError::InvalidDomain, "invalid international domain name"},
      {"http://256.0.0.1/", UrlError::InvalidHost, HostError::InvalidIpv4, "invalid IPv4 address"},
      {"http://example.09/", UrlError::InvalidHost, HostError::InvalidIpv4, "invalid IPv4 address"},  // octal
      {"http://[1::2::3]/", UrlError::InvalidHost, HostError::InvalidIpv6, "invalid IPv6 address"},
      {"http://example.com:65536/", UrlError::InvalidPort, std::nullopt, "invalid port number"},
      {"http://example.com:1e3/", UrlError::InvalidPort, std::nullopt, "invalid port number"},
  };
  for (const Case& c : cases) {
    auto url = parse_url(c.input);
    ASSERT_FALSE(url.ok()) << c.input << " parses as " << url->href();
    EXPECT_EQ(url.error().error, c.error) << c.input;
    EXPECT_EQ(url.error().host, c.host) << c.input;
    EXPECT_EQ(describe(url.error()), c.text) << c.input;
  }
  auto mailto = parse_url("mailto:someone@example.com");
  ASSERT_TRUE(mailto.ok());
  auto relative = parse_url("other", &*mailto);
  ASSERT_FALSE(relative.ok());
  EXPECT_EQ(describe(relative.error()), "relative URL with a base that cannot be a base");
  auto fragment = parse_url("#top", &*mailto);
  ASSERT_TRUE(fragment.ok());
  EXPECT_EQ(fragment->href(), "mailto:someone@example.com#top");
}

// Any bytes give a record or a failure; what a record serialises to is always printable ASCII.
TEST(UrlReader, BytesThatAreNotUtf8OrHoldNulsAreReadLikeABrowser) {
  struct Case {
    std::string input;
    std::optional<std::string> href;  // none: fails
  };
  const std::vector<Case> cases = {
      {"https://example.com/\xFF", "https://example.com/%EF%BF%BD"},
      {"https://example.com/?q=\xE2\x82", "https://example.com/?q=%EF%BF%BD"},
      {"https://example.com/#\xC0\xAF", "https://example.com/#%EF%BF%BD%EF%BF%BD"},
      {"https://ex\xFF" "ample.com/", std::nullopt},
      {"https://example.com/a\0b"s, "https://example.com/a%00b"},
      {"\0https://example.com/\0"s, "https://example.com/"},
      {"https://exa\0mple.com/"s, std::nullopt},
      {"https://example.com/%00", "https://example.com/%00"},
      {"https://exa%00mple.com/", std::nullopt},
  };
  for (const Case& c : cases) {
    auto url = parse_url(c.input);
    ASSERT_EQ(url.ok(), c.href.has_value()) << c.input;
    if (!url) continue;
    EXPECT_EQ(url->href(), *c.href);
    for (char ch : url->href()) EXPECT_TRUE(ch > 0x20 && ch < 0x7F) << url->href();
  }
}

TEST(DomainToAscii, UnicodeNamesAreProcessedAsBrowsersDo) {
  struct Case {
    std::string domain;
    std::optional<std::string> ascii;  // none: refused
  };
  const std::vector<Case> cases = {
      {"B\xC3\xBC" "cher.Example", "xn--bcher-kva.example"},   // mapped to lower case, then encoded
      {"fa\xC3\x9F.de", "xn--fa-hia.de"},                        // nontransitional: sharp s is kept
      {"\xE2\x98\x83.example", "xn--n3h.example"},               // a symbol IDNA2008 refuses
      {"\xF0\x9F\x92\xA9.example", "xn--ls8h.example"},
      {"www.foo\xE3\x80\x82" "bar.com", "www.foo.bar.com"},     // ideographic full stop
      {"a\xC2\xAD" "b.com", "ab.com"},                          // soft hyphen is dropped
      {"a\xD7\x90.example", std::nullopt},                        // bidi: left-to-right and Hebrew mixed
      {"\xE2\x98\x83.a\xD7\x90.example", std::nullopt},           // ... also beside a symbol
      {"a\xE2\x80\x8D" "b.example", std::nullopt},                // joiner without a virama
      {"\xEF\xB7\x90zyx.com", std::nullopt},                      // a noncharacter
      {"xn--pokxncvks.example", "xn--pokxncvks.example"},       // ASCII: lower-cased, never decoded
      {"EXAMPLE.com", "example.com"},
      // Where libidn2 is stricter than the URL standard asks (CheckHyphens and VerifyDnsLength
      // act as on for non-ASCII labels): refused here, accepted by browsers.
      {"-x\xC3\xA9.example", std::nullopt},
      {"ab--c\xC3\xA9.example", std::nullopt},
      {std::string(70, 'a') + "\xC3\xA9.example", std::nullopt},
      {"\xE2\x98\x83\xC3\x9F.example", std::nullopt},             // a symbol beside a deviation character
  };
  for (const Case& c : cases) EXPECT_EQ(domain_to_ascii(c.domain), c.ascii) << c.domain;
}

TEST(UrlReader, OriginsAreTheStandardsSerialisation) {
  struct Case {
    std::string url;
    std::string origin;
  };
  const std::vector<Case> cases = {
      {"https://Auth.Example.com:443/x", "https://auth.example.com"},
      {"http://example.com:8080/", "http://example.com:8080"},
      {"wss://example.com/", "wss://example.com"},
      {"blob:https://example.com/uuid", "https://example.com"},
      {"blob:ws://example.com/", "null"},
      {"file:///etc/hosts", "null"},
      {"corvel://localhost/", "null"},  // opaque to the standard; window origins add the custom-scheme rule
      {"data:text/plain,x", "null"},
  };
  for (const Case& c : cases) {
    auto url = parse_url(c.url);
    ASSERT_TRUE(url.ok()) << c.url;
    EXPECT_EQ(url->origin(), c.origin) << c.url;
  }
}

}  // namespace
}  // namespace corvel
