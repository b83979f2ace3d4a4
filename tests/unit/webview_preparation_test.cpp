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
  };
  for (const Case& c : cases) {
    auto url = corvel::url_to_load(c.url);
    ASSERT_TRUE(url) << c.expected;
    EXPECT_EQ(*url, c.expected);
  }
  auto data = corvel::url_to_load({WebviewUrl::Kind::CustomProtocol, "data:text/html,hi"});
  ASSERT_FALSE(data);
  EXPECT_EQ(data.error().to_string(), "data URLs are not supported without the `webview-data-url` feature.");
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
  };
  for (const Case& c : cases) EXPECT_EQ(corvel::window_origin(c.url), c.origin) << c.url;
}

}  // namespace
