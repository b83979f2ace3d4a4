#include "engine/manager/webview_preparation.h"

#include <gtest/gtest.h>

namespace {

using corvel::WebviewUrl;

TEST(WebviewPreparation, TheAddressToLoad) {
  struct Case {
    WebviewUrl url;
    const char* expected;
  };
  const Case cases[] = {
      {{WebviewUrl::Kind::AppPath, "index.html"}, "corvel://localhost"},
      {{WebviewUrl::Kind::AppPath, "pages/sign-in.html"}, "corvel://localhost/pages/sign-in.html"},
      {{WebviewUrl::Kind::External, "https://auth.example.com/x"}, "https://auth.example.com/x"},
      {{WebviewUrl::Kind::CustomProtocol, "corvel://localhost/a"}, "corvel://localhost/a"},
      {{WebviewUrl::Kind::AppPath, "my page.html?x=1"}, "corvel://localhost/my%20page.html?x=1"},
      {{WebviewUrl::Kind::AppPath, "a/../b/./c.html"}, "corvel://localhost/b/c.html"},
      // Built in code rather than read: still loaded as the reader serialises it.
      {{WebviewUrl::Kind::External, "http:foo"}, "http://foo/"},
      {{WebviewUrl::Kind::External, "HTTPS://Auth.Example.COM:443/x"}, "https://auth.example.com/x"},
  };
  for (const Case& c : cases) {
    auto url = corvel::url_to_load(c.url);
    ASSERT_TRUE(url) << c.expected;
    EXPECT_EQ(*url, c.expected);
  }
  auto data = corvel::url_to_load({WebviewUrl::Kind::CustomProtocol, "data:text/html,hi"});
  ASSERT_FALSE(data);
  EXPECT_EQ(data.error().to_string(), "data URLs are not supported without the `webview-data-url` feature.");
  auto app_data = corvel::url_to_load({WebviewUrl::Kind::AppPath, "DATA:text/html,hi"});
  ASSERT_FALSE(app_data);
  EXPECT_EQ(app_data.error().to_string(), data.error().to_string());
}

TEST(WebviewPreparation, AnAddressThatIsNoUrlIsRefused) {
  auto spaced = corvel::url_to_load({WebviewUrl::Kind::External, "http://a b/"});
  ASSERT_FALSE(spaced);
  EXPECT_EQ(spaced.error().to_string(), "invalid window url: `http://a b/`: invalid domain character");
  auto port = corvel::url_to_load({WebviewUrl::Kind::CustomProtocol, "corvel://localhost:70000/"});
  ASSERT_FALSE(port);
  EXPECT_EQ(port.error().to_string(), "invalid window url: `corvel://localhost:70000/`: invalid port number");
  auto path = corvel::url_to_load({WebviewUrl::Kind::AppPath, "//a b/page.html"});
  ASSERT_FALSE(path);
  EXPECT_EQ(path.error().to_string(), "invalid url: invalid domain character");
}

TEST(WebviewPreparation, WindowOrigin) {
  struct Case {
    const char* url;
    const char* origin;
  };
  const Case cases[] = {
      {"https://auth.example.com/sign-in?x=1", "https://auth.example.com"},
      {"http://127.0.0.1:47613/", "http://127.0.0.1:47613"},
      {"https://example.com:443/", "https://example.com"},
      {"http://LOCALHOST:8080/", "http://localhost:8080"},
      {"http://[::1]:8080/", "http://[::1]:8080"},
      {"corvel://localhost", "corvel://localhost"},
      {"data:text/html,hi", "null"},
      {"about:blank", "null"},
      {"file:///tmp/a.html", "null"},
      {"file://host/a.html", "null"},
      {"HTTP://EXAMPLE.COM:80/", "http://example.com"},
      {"ws://example.com:81/", "ws://example.com:81"},
      {"https://bücher.example/", "https://xn--bcher-kva.example"},
      {"http://0x7f.1:8080/", "http://127.0.0.1:8080"},
      {"http://[0:0::1]/", "http://[::1]"},
      {"https://user:secret@auth.example.com/", "https://auth.example.com"},
      {"blob:https://auth.example.com/0b3c", "https://auth.example.com"},
      {"blob:corvel://localhost/0b3c", "null"},
      {"myapp://Host:1234/x", "myapp://Host:1234"},
      {"myapp:/no-host", "null"},
      {"http://a b/", "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(corvel::window_origin(c.url), c.origin) << c.url;
}

}  // namespace
