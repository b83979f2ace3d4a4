// Kerberos sign-in (HTTP Negotiate) with the user's ticket, all on loopback: an MIT KDC with a
// test realm of its own, a site that accepts only its tickets (tests/support/kerberos_site.py),
// and the user's ticket from kinit. An http origin listed in NUVEL_NEGOTIATE_ORIGINS signs in
// without a question; unlisted, the site never sees a token; an https origin keeps signing in
// while the list names only the http one.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/app_process.h"
#include "tests/support/command.h"
#include "tests/support/desktop.h"
#include "tests/support/temp_dir.h"

namespace {

using corvel_test::AppProcess;
using corvel_test::atspi;
using corvel_test::TempDir;

const std::string kSignedIn = "Signed in with Kerberos";
const std::string kNeedsTicket = "This page needs a Kerberos ticket";

struct Ports {
  unsigned http = 0, https = 0, kdc = 0;
};

Ports ports() {
  Ports p;
  std::istringstream(NUVEL_KERBEROS_PORTS) >> p.http >> p.https >> p.kdc;
  return p;
}

// A test authority and a certificate for localhost that it signed.
void make_certificates(const std::string& dir) {
  const std::string command = "(cd " + dir +
                              " && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Corvel-Test-CA "
                              "-keyout ca.key -out ca.crt"
                              " && openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout site.key -out site.csr"
                              " && printf 'subjectAltName=DNS:localhost' > san.ext"
                              " && openssl x509 -req -in site.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 "
                              "-extfile san.ext -out site.crt) 2>&1";
  auto made = corvel_test::run_command(command);
  ASSERT_EQ(made.status, 0) << made.output;
}

class Kerberos : public ::testing::Test {
 protected:
  // One realm and one site for the whole file: a KDC takes a while to make.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    make_certificates(dir_->str());
    const Ports p = ports();
    const std::string realm = dir_->str() + "/realm";
    std::filesystem::create_directory(realm);
    site_ = new AppProcess("/usr/bin/python3", {},
                           {CORVEL_SOURCE_DIR "/tests/support/kerberos_site.py", realm, std::to_string(p.kdc),
                            std::to_string(p.http), std::to_string(p.https), dir_->str() + "/site.crt",
                            dir_->str() + "/site.key"});
    ASSERT_TRUE(site_->wait_for_out("ready ")) << site_->out() << site_->err();
    std::istringstream ready(site_->out().substr(site_->out().find("ready ") + 6));
    for (std::string word; ready >> word && word.find('=') != std::string::npos;) {
      env_[word.substr(0, word.find('='))] = word.substr(word.find('=') + 1);
    }
    ASSERT_TRUE(env_.count("KRB5_CONFIG") && env_.count("KRB5CCNAME")) << site_->out();
  }

  static void TearDownTestSuite() {
    if (site_) {
      site_->terminate();
      site_->wait();
    }
    delete site_;
    delete dir_;
    site_ = nullptr;
    dir_ = nullptr;
  }

  void SetUp() override { ASSERT_TRUE(site_ && site_->running()) << "the Kerberos site is not running"; }

  // The product with the user's ticket. `trusting_test_ca`: in a mount namespace of its own where
  // the system's trusted authorities are the test's one, so the https site's certificate is good.
  std::unique_ptr<AppProcess> start(const std::string& binary, bool trusting_test_ca = false) {
    std::map<std::string, std::string> env = env_;
    env["XDG_DATA_HOME"] = data_.str();
    env["LANGUAGE"] = "en";
    if (!trusting_test_ca) return std::make_unique<AppProcess>(binary, env);
    return std::make_unique<AppProcess>(
        "/usr/bin/unshare", env,
        std::vector<std::string>{"--mount", "--propagation", "private", "/bin/sh", "-c",
                                 "mount --bind " + dir_->str() + "/ca.crt /etc/ssl/certs/ca-certificates.crt && exec " +
                                     binary});
  }

  // How often the site wrote `line` so far.
  static size_t seen(const std::string& line) {
    const std::string out = site_->out();
    size_t count = 0;
    for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++count;
    return count;
  }

  static void stop(AppProcess& app) {
    app.terminate();
    app.wait();
  }

  static inline TempDir* dir_ = nullptr;
  static inline AppProcess* site_ = nullptr;
  static inline std::map<std::string, std::string> env_;
  TempDir data_;
};

TEST_F(Kerberos, AListedHttpOriginSignsInWithTheUsersTicketAndNoQuestion) {
  const size_t before = seen("signed-in http alice@CORVEL.TEST");
  auto app = start(NUVEL_KERBEROS_BINARY);
  ASSERT_TRUE(site_->wait_for_out("signed-in http alice@CORVEL.TEST", before + 1)) << site_->out() << app->err();
  auto page = atspi(app->pid(), {"find", "frame", "Nuvel Auth", "heading", kSignedIn});
  EXPECT_EQ(page.status, 0) << page.output;
  stop(*app);
}

TEST_F(Kerberos, AnUnlistedHttpOriginNeverGetsAToken) {
  const size_t signed_in = seen("signed-in http");
  const size_t refused = seen("no-token http /");
  auto app = start(NUVEL_KERBEROS_UNLISTED_BINARY);
  // The site's own refusal is the page: the load ended with it, and no token came before.
  auto page = atspi(app->pid(), {"find", "frame", "Nuvel Auth", "heading", kNeedsTicket});
  EXPECT_EQ(page.status, 0) << page.output << site_->out();
  EXPECT_GT(seen("no-token http /"), refused);
  EXPECT_EQ(seen("signed-in http"), signed_in) << site_->out();
  EXPECT_EQ(seen("rejected http"), 0u) << site_->out();
  stop(*app);
}

TEST_F(Kerberos, AnHttpsOriginStillSignsInWhenTheListNamesAnotherOrigin) {
  const size_t before = seen("signed-in https alice@CORVEL.TEST");
  auto app = start(NUVEL_KERBEROS_TLS_BINARY, true);
  ASSERT_TRUE(site_->wait_for_out("signed-in https alice@CORVEL.TEST", before + 1)) << site_->out() << app->err();
  auto page = atspi(app->pid(), {"find", "frame", "Nuvel Auth", "heading", kSignedIn});
  EXPECT_EQ(page.status, 0) << page.output;
  stop(*app);
}

}  // namespace
