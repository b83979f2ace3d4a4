// A site's sign-in that the user did not give: the question the dialog asks, and the page the
// product shows after Cancel.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/sign_in_page.h"
#include "runtime/dialogs/site_credentials.h"

namespace {

using Kind = corvel::LoadFailure::Kind;

TEST(SignInPage, OnlyACancelledSignInOfAWebAddressGetsThePage) {
  struct Case {
    Kind kind;
    std::string url;
    std::optional<std::string> page;
    std::string proxy = {};
  };
  const Case cases[] = {
      // The proxy's own question has its page elsewhere.
      {Kind::CredentialsDeclined, "https://auth.nuvel.com/", std::nullopt, "proxy.example:3128"},
      {Kind::CredentialsDeclined, "http://intranet.example.com:8080/login?next=/a b",
       "corvel://localhost/sign-in-needed.html?address=http%3A%2F%2Fintranet.example.com%3A8080%2Flogin%3Fnext%3D%2Fa%20b"},
      {Kind::CredentialsDeclined, "HTTPS://auth.nuvel.com/", "corvel://localhost/sign-in-needed.html?address=HTTPS%3A%2F%2Fauth.nuvel.com%2F"},
      {Kind::CredentialsDeclined, "corvel://localhost/index.html", std::nullopt},
      {Kind::CredentialsDeclined, "file:///etc/passwd", std::nullopt},
      {Kind::Network, "https://auth.nuvel.com/", std::nullopt},
      {Kind::Other, "https://auth.nuvel.com/", std::nullopt},
  };
  for (const Case& c : cases) {
    corvel::LoadFailure failure;
    failure.kind = c.kind;
    failure.url = c.url;
    failure.proxy = c.proxy;
    EXPECT_EQ(nuvel::sign_in_page(failure), c.page) << c.url;
  }
}

TEST(SignInPage, TheQuestionNamesTheSiteItsPortWhenNotTheDefaultAndTheRealm) {
  struct Case {
    std::string host;
    unsigned port;
    bool secure;
    std::string realm;
    bool retry;
    std::string question;
  };
  const Case cases[] = {
      {"intranet.example.com", 80, false, "", false, "The site intranet.example.com asks for a user name and password."},
      {"intranet.example.com", 443, false, "", false,
       "The site intranet.example.com:443 asks for a user name and password."},
      {"auth.example.com", 443, true, "Staff", false,
       "The site auth.example.com asks for a user name and password for \u201cStaff\u201d."},
      {"127.0.0.1", 8080, false, "Staff", true,
       "The site 127.0.0.1:8080 asks for a user name and password for \u201cStaff\u201d. The last ones were not accepted."},
      {"auth.example.com", 80, true, "%s %n", false,
       "The site auth.example.com:80 asks for a user name and password for \u201c%s %n\u201d."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(corvel::site_question(c.host, c.port, c.secure, c.realm, c.retry), c.question) << c.host;
  }
}

}  // namespace
