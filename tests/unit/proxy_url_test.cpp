#include "runtime/webview/proxy_url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace corvel {
namespace {

struct Case {
  const char* url;
  std::optional<std::string> address;  // none: InvalidProxyUrl
};

TEST(ProxyAddress, AcceptsHttpAndSocks5Only) {
  const Case cases[] = {
      {"socks5://127.0.0.1:1080", "socks5://127.0.0.1:1080"},
      {"socks5://proxy.example:9050/", "socks5://proxy.example:9050"},
      {"socks5://127.0.0.1", "socks5://127.0.0.1:"},
      {"http://proxy.example:3128", "http://proxy.example:3128"},
      {"http://proxy.example:80", "http://proxy.example:"},
      {"http://proxy.example", "http://proxy.example:"},
      {"http://Proxy.Example:8080", "http://proxy.example:8080"},
      {"HTTP://10.0.0.1:8080", "http://10.0.0.1:8080"},
      {"http://[::1]:8080", "http://[::1]:8080"},
      {"http://[2001:db8::1]", "http://[2001:db8::1]:"},
      {"http://user:secret@proxy.example:8080", "http://proxy.example:8080"},
      {"ftp://proxy.example:21", std::nullopt},
      {"https://proxy.example:443", std::nullopt},
      {"socks4://127.0.0.1:1080", std::nullopt},
      {"not a url", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    RuntimeResult<std::string> address = proxy_address(c.url);
    if (c.address) {
      ASSERT_TRUE(address.ok()) << address.error().to_string();
      EXPECT_EQ(*address, *c.address);
    } else {
      ASSERT_FALSE(address.ok()) << *address;
      EXPECT_EQ(address.error().kind(), RuntimeError::Kind::InvalidProxyUrl);
      EXPECT_EQ(address.error().to_string(), "Invalid proxy url");
    }
  }
}

}  // namespace
}  // namespace corvel
