// Where the product's pages may go: pop-ups of trusted pages stay, links the user follows elsewhere
// go to the browser, forms never do, a script's or server's navigation follows one rule whatever
// the gesture, and nothing else leaves.
#include "app/sign_in_policy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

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

using Type = corvel::NavigationType;
constexpr Type kLink = Type::LinkClicked, kForm = Type::FormSubmitted, kScript = Type::Other;

struct Case {
  const char* what;
  Kind kind;
  Type type;
  bool redirect;
  const char* url;
  const char* frame_origin;
  bool gesture;
  bool from_popup;
  NavigationChoice expected;
};

constexpr const char* kProvider = "https://login.provider.example";
constexpr const char* kUnlisted = "https://id.unlisted.example";

const Case kCases[] = {
    // Pop-ups.
    {"window.open to an allowed provider", Kind::NewWindow, kScript, false,
     "https://login.provider.example/authorize?x=1", kSignIn, true, false, NavigationChoice::CreateRelated},
    {"window.open to the sign-in origin", Kind::NewWindow, kScript, false, "https://auth.nuvel.com/help", kSignIn, true,
     false, NavigationChoice::CreateRelated},
    {"a provider's own pop-up", Kind::NewWindow, kScript, false, "https://sso.other.example:8443/step", kProvider,
     true, true, NavigationChoice::CreateRelated},
    {"an empty pop-up of a trusted page", Kind::NewWindow, kScript, false, "about:blank", kSignIn, true, false,
     NavigationChoice::CreateRelated},
    {"an empty pop-up of another page", Kind::NewWindow, kScript, false, "about:blank", "https://elsewhere.example",
     true, true, NavigationChoice::Deny},
    {"a provider's port must match", Kind::NewWindow, kScript, false, "https://sso.other.example/step", kSignIn, true,
     false, NavigationChoice::OpenOutside},
    {"a page elsewhere cannot open a trusted pop-up", Kind::NewWindow, kScript, false, "https://auth.nuvel.com/",
     "https://elsewhere.example", true, true, NavigationChoice::OpenOutside},
    {"a trusted pop-up a script opens without the user", Kind::NewWindow, kScript, false,
     "https://login.provider.example/authorize", kSignIn, false, false, NavigationChoice::CreateRelated},
    // Links that leave, from the main window or a pop-up.
    {"a new-window link elsewhere", Kind::NewWindow, kLink, false, "https://www.nuvel.com/terms", kSignIn, true, false,
     NavigationChoice::OpenOutside},
    {"a mail link in a new window", Kind::NewWindow, kLink, false, "mailto:help@nuvel.com", kSignIn, true, false,
     NavigationChoice::OpenOutside},
    {"no gesture, no browser", Kind::NewWindow, kScript, false, "https://www.nuvel.com/terms", kSignIn, false, false,
     NavigationChoice::Deny},
    {"a followed link elsewhere", Kind::Navigation, kLink, false, "http://forgot.example/reset", kSignIn, true, false,
     NavigationChoice::OpenOutside},
    {"a pop-up's terms of service link", Kind::Navigation, kLink, false, "https://legal.provider-corp.example/tos",
     kProvider, true, true, NavigationChoice::OpenOutside},
    {"a link a script clicks, without the user", Kind::Navigation, kLink, false, "http://forgot.example/reset", kSignIn,
     false, false, NavigationChoice::Deny},
    {"a followed mail link", Kind::Navigation, kLink, false, "mailto:help@nuvel.com", kSignIn, true, false,
     NavigationChoice::OpenOutside},
    {"a mail address without the user", Kind::Navigation, kScript, false, "mailto:help@nuvel.com", kSignIn, false,
     false, NavigationChoice::Deny},
    // Forms: never to the browser.
    {"a form to the sign-in application", Kind::Navigation, kForm, false, "https://auth.nuvel.com/login", kSignIn,
     true, false, NavigationChoice::Allow},
    {"a form to an allowed provider", Kind::Navigation, kForm, false, "https://login.provider.example/login", kSignIn,
     true, false, NavigationChoice::Allow},
    {"an unlisted provider's form to its own origin", Kind::Navigation, kForm, false, "https://id.unlisted.example/login",
     kUnlisted, true, false, NavigationChoice::Allow},
    {"a form elsewhere", Kind::Navigation, kForm, false, "https://collect.example/", kSignIn, true, false,
     NavigationChoice::Refuse},
    {"a form elsewhere from a pop-up", Kind::Navigation, kForm, false, "https://collect.example/", kProvider, true,
     true, NavigationChoice::Refuse},
    {"a resubmitted form elsewhere", Kind::Navigation, Type::FormResubmitted, false, "https://collect.example/",
     kSignIn, false, false, NavigationChoice::Refuse},
    {"a form elsewhere in a new window", Kind::NewWindow, kForm, false, "https://collect.example/", kSignIn, true,
     false, NavigationChoice::Refuse},
    {"a form to a mail address", Kind::Navigation, kForm, false, "mailto:help@nuvel.com", kSignIn, true, false,
     NavigationChoice::Refuse},
    {"a form to a local file", Kind::Navigation, kForm, false, "file:///tmp/x", kSignIn, true, false,
     NavigationChoice::Deny},
    // A script's navigation or a server's redirect: one rule, gesture or not.
    {"a script sends the window elsewhere at once", Kind::Navigation, kScript, false, "https://id.unlisted.example/",
     kSignIn, true, false, NavigationChoice::Allow},
    {"a script sends the window elsewhere later", Kind::Navigation, kScript, false, "https://id.unlisted.example/",
     kSignIn, false, false, NavigationChoice::Allow},
    {"a form's redirect elsewhere", Kind::Navigation, kForm, true, "https://id.unlisted.example/done", kSignIn, true,
     false, NavigationChoice::Allow},
    {"a link's redirect elsewhere", Kind::Navigation, kLink, true, "https://id.unlisted.example/done", kSignIn, true,
     false, NavigationChoice::Allow},
    {"a pop-up keeps its provider's redirects", Kind::Navigation, kScript, true, "https://accounts.provider-cdn.example/",
     kProvider, true, true, NavigationChoice::Allow},
    {"history", Kind::Navigation, Type::BackForward, false, "https://id.unlisted.example/", kSignIn, false, false,
     NavigationChoice::Allow},
    // Navigations that stay.
    {"the sign-in application itself", Kind::Navigation, kLink, false, "https://AUTH.nuvel.com:443/next", kSignIn,
     true, false, NavigationChoice::Allow},
    {"an allowed provider in the main window", Kind::Navigation, kLink, false, "https://login.provider.example/",
     kSignIn, true, false, NavigationChoice::Allow},
    {"an unlisted provider's own link", Kind::Navigation, kLink, false, "https://id.unlisted.example/forgot", kUnlisted,
     true, false, NavigationChoice::Allow},
    {"the product's own pages", Kind::Navigation, kScript, false, "corvel://localhost/offline.html", kSignIn, false,
     false, NavigationChoice::Allow},
    {"a page's own documents", Kind::Navigation, kScript, false, "about:srcdoc", kSignIn, false, false,
     NavigationChoice::Allow},
    // Nothing else leaves.
    {"a local file", Kind::Navigation, kLink, false, "file:///etc/passwd", kSignIn, true, false, NavigationChoice::Deny},
    {"a local file in a new window", Kind::NewWindow, kLink, false, "file:///etc/passwd", kSignIn, true, false,
     NavigationChoice::Deny},
    {"a custom scheme", Kind::Navigation, kLink, false, "steam://run/1", kSignIn, true, false, NavigationChoice::Deny},
    {"a custom scheme in a new window", Kind::NewWindow, kLink, false, "ms-settings:privacy", kSignIn, true, false,
     NavigationChoice::Deny},
    {"a script address", Kind::NewWindow, kScript, false, "javascript:alert(1)", kSignIn, true, false,
     NavigationChoice::Deny},
    {"the engine's bridge scheme", Kind::Navigation, kLink, false, "ipc://localhost/x", kSignIn, true, false,
     NavigationChoice::Deny},
    {"not a URL", Kind::NewWindow, kScript, false, "nothing here", kSignIn, true, false, NavigationChoice::Deny},
};

TEST(SignInPolicy, DecidesEveryKindOfRequest) {
  for (const Case& c : kCases) {
    NavigationRequest request;
    request.kind = c.kind;
    request.type = c.type;
    request.redirect = c.redirect;
    request.link_click = c.type == kLink;
    request.url = c.url;
    request.frame_origin = c.frame_origin;
    request.user_gesture = c.gesture;
    request.from_popup = c.from_popup;
    request.webview_label = c.from_popup ? "main-popup-1" : "main";
    EXPECT_EQ(nuvel::decide(trusted(), request), c.expected) << c.what;
  }
}

// The README's table is the policy's own, cell by cell.
std::string cell(NavigationChoice choice) {
  switch (choice) {
    case NavigationChoice::Allow: return "inside";
    case NavigationChoice::CreateRelated: return "pop-up inside";
    case NavigationChoice::OpenOutside: return "browser";
    case NavigationChoice::Deny: return "refused";
    case NavigationChoice::Refuse: return "refused, with a notice";
  }
  return "?";
}

std::string markdown_policy() {
  using nuvel::Destination;
  using nuvel::How;
  const std::pair<Kind, const char*> kinds[] = {{Kind::Navigation, "in the window"}, {Kind::NewWindow, "a new window"}};
  const std::pair<How, const char*> hows[] = {
      {How::Link, "a link"}, {How::Form, "a form"}, {How::Page, "a script, frame, history or redirect"}};
  const Destination columns[] = {Destination::Internal, Destination::Trusted, Destination::Own,
                                 Destination::Web,      Destination::Mail,    Destination::Other};
  std::string out =
      "| Asked by | Where | Own pages | Sign-in or provider | The page's own origin | Elsewhere on the web | `mailto:` | "
      "Anything else |\n|---|---|---|---|---|---|---|---|\n";
  for (const auto& [how, how_text] : hows) {
    for (const auto& [kind, kind_text] : kinds) {
      out += std::string("| ") + how_text + " | " + kind_text + " |";
      for (Destination to : columns) {
        std::string text = "—";
        for (const nuvel::PolicyRow& row : nuvel::policy_table()) {
          if (row.kind == kind && row.how == how && row.to == to) text = cell(row.choice);
        }
        out += " " + text + " |";
      }
      out += "\n";
    }
  }
  return out;
}

TEST(SignInPolicy, TheReadmeShowsThePolicyTable) {
  std::ifstream in(std::string(CORVEL_SOURCE_DIR) + "/README.md");
  std::stringstream readme;
  readme << in.rdbuf();
  const std::string table = markdown_policy();
  EXPECT_NE(readme.str().find(table), std::string::npos) << "README.md should hold this table:\n" << table;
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
