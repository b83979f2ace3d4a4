// Where the product's pages may go: pop-ups of trusted pages stay, what the user sends elsewhere
// goes to the browser, and nothing else leaves.
#include "app/sign_in_policy.h"

#include <gtest/gtest.h>

namespace {

using corvel::NavigationChoice;
using corvel::NavigationRequest;
using Kind = NavigationRequest::Kind;

const nuvel::TrustedOrigins& trusted() {
  static const nuvel::TrustedOrigins origins =
      *nuvel::trusted_origins("https://auth.nuvel.com/", "https://login.provider.example https://sso.other.example:8443");
  return origins;
}

constexpr const char* kSignIn = "https://auth.nuvel.com";

struct Case {
  const char* what;
  Kind kind;
  const char* url;
  const char* frame_origin;
  bool gesture;
  bool from_popup;
  NavigationChoice expected;
};

const Case kCases[] = {
    // Pop-ups.
    {"window.open to an allowed provider", Kind::NewWindow, "https://login.provider.example/authorize?x=1", kSignIn,
     true, false, NavigationChoice::CreateRelated},
    {"window.open to the sign-in origin", Kind::NewWindow, "https://auth.nuvel.com/help", kSignIn, true, false,
     NavigationChoice::CreateRelated},
    {"a provider's own pop-up", Kind::NewWindow, "https://sso.other.example:8443/step", "https://login.provider.example",
     true, true, NavigationChoice::CreateRelated},
    {"an empty pop-up of a trusted page", Kind::NewWindow, "about:blank", kSignIn, true, false,
     NavigationChoice::CreateRelated},
    {"an empty pop-up of another page", Kind::NewWindow, "about:blank", "https://elsewhere.example", true, true,
     NavigationChoice::Deny},
    {"a provider's port must match", Kind::NewWindow, "https://sso.other.example/step", kSignIn, true, false,
     NavigationChoice::OpenOutside},
    {"a page elsewhere cannot open a trusted pop-up", Kind::NewWindow, "https://auth.nuvel.com/",
     "https://elsewhere.example", true, true, NavigationChoice::OpenOutside},
    // Links that leave.
    {"a new-window link elsewhere", Kind::NewWindow, "https://www.nuvel.com/terms", kSignIn, true, false,
     NavigationChoice::OpenOutside},
    {"a mail link in a new window", Kind::NewWindow, "mailto:help@nuvel.com", kSignIn, true, false,
     NavigationChoice::OpenOutside},
    {"no gesture, no browser", Kind::NewWindow, "https://www.nuvel.com/terms", kSignIn, false, false,
     NavigationChoice::Deny},
    {"a followed link elsewhere", Kind::Navigation, "http://forgot.example/reset", kSignIn, true, false,
     NavigationChoice::OpenOutside},
    {"a followed mail link", Kind::Navigation, "mailto:help@nuvel.com", kSignIn, true, false,
     NavigationChoice::OpenOutside},
    {"a mail address without the user", Kind::Navigation, "mailto:help@nuvel.com", kSignIn, false, false,
     NavigationChoice::Deny},
    // Navigations that stay.
    {"the sign-in application itself", Kind::Navigation, "https://AUTH.nuvel.com:443/next", kSignIn, true, false,
     NavigationChoice::Allow},
    {"an allowed provider in the main window", Kind::Navigation, "https://login.provider.example/", kSignIn, true,
     false, NavigationChoice::Allow},
    {"a load the user did not ask for (a frame, a redirect)", Kind::Navigation, "https://captcha.example/frame",
     kSignIn, false, false, NavigationChoice::Allow},
    {"a pop-up follows its provider's flow", Kind::Navigation, "https://accounts.provider-cdn.example/",
     "https://login.provider.example", true, true, NavigationChoice::Allow},
    {"the product's own pages", Kind::Navigation, "corvel://localhost/offline.html", kSignIn, false, false,
     NavigationChoice::Allow},
    {"a page's own documents", Kind::Navigation, "about:srcdoc", kSignIn, false, false, NavigationChoice::Allow},
    // Nothing else leaves.
    {"a local file", Kind::Navigation, "file:///etc/passwd", kSignIn, true, false, NavigationChoice::Deny},
    {"a local file in a new window", Kind::NewWindow, "file:///etc/passwd", kSignIn, true, false,
     NavigationChoice::Deny},
    {"a custom scheme", Kind::Navigation, "steam://run/1", kSignIn, true, false, NavigationChoice::Deny},
    {"a custom scheme in a new window", Kind::NewWindow, "ms-settings:privacy", kSignIn, true, false,
     NavigationChoice::Deny},
    {"a script address", Kind::NewWindow, "javascript:alert(1)", kSignIn, true, false, NavigationChoice::Deny},
    {"the engine's bridge scheme", Kind::Navigation, "ipc://localhost/x", kSignIn, true, false,
     NavigationChoice::Deny},
    {"not a URL", Kind::NewWindow, "nothing here", kSignIn, true, false, NavigationChoice::Deny},
};

TEST(SignInPolicy, DecidesEveryKindOfRequest) {
  for (const Case& c : kCases) {
    NavigationRequest request;
    request.kind = c.kind;
    request.url = c.url;
    request.frame_origin = c.frame_origin;
    request.user_gesture = c.gesture;
    request.from_popup = c.from_popup;
    request.webview_label = c.from_popup ? "main-popup-1" : "main";
    EXPECT_EQ(nuvel::decide(trusted(), request), c.expected) << c.what;
  }
}

TEST(SignInPolicy, ReadsTheBuildSettingsAndNamesABadEntry) {
  auto none = nuvel::trusted_origins("https://auth.nuvel.com/app/", "");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->sign_in, "https://auth.nuvel.com");
  EXPECT_TRUE(none->providers.empty());

  auto spaced = nuvel::trusted_origins("https://auth.nuvel.com/", "  https://A.example/   http://b.example:8080 ");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->providers, (std::vector<std::string>{"https://a.example", "http://b.example:8080"}));

  for (const char* bad : {"https://a.example/path", "ftp://a.example", "a.example", "https://"}) {
    auto read = nuvel::trusted_origins("https://auth.nuvel.com/", bad);
    ASSERT_FALSE(read) << bad;
    EXPECT_NE(read.error().find(bad), std::string::npos) << read.error();
  }
  EXPECT_FALSE(nuvel::trusted_origins("file:///tmp/index.html", ""));
}

}  // namespace
