/*
 * Checks a text format that maps a site, written as host:port, to a certificate reference, one
 * tab-separated pair per line. Parsing is tried on good and malformed lines, formatting is tried
 * by reading its output back, and the last test goes through the file kept in the data directory.
 * Malformed entries are dropped without an error, while a failed write reports a message.
 */
#include "runtime/certificates/certificate_choices.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace {

using corvel::CertificateChoices;

TEST(CertificateChoices, KeepsTheWellFormedLinesAndDropsTheRest) {
  // Each bad line breaks one rule and sits among good syntax, so a parser that stopped at the
  // first error or loosened one rule would change the result.
  const std::string text =
      "auth.example.com:443\tpkcs11:token=Card;id=%01;type=cert\n"
      "127.0.0.1:8443\t/home/me/me.p12\n"
      "no-tab-here /home/me/x.pem\n"          // no tab
      "host:0\t/x.pem\n"                       // port out of range
      "host:65536\t/x.pem\n"
      "host:44a\t/x.pem\n"
      ":443\t/x.pem\n"                         // no host
      "host\t/x.pem\n"                         // no port
      "a/b:443\t/x.pem\n"                      // not a host
      "host:443\trelative/path.pem\n"          // neither a URI nor an absolute path
      "host:443\t\n"
      "host:443\tfile:///x.pem\n"
      "ctl\x01:443\t/x.pem\n"
      "[::1]:8443\t/with\ttab.pem\n"           // a tab in the reference: no control characters
      "\n";
  const CertificateChoices expected = {
      {"auth.example.com:443", "pkcs11:token=Card;id=%01;type=cert"},
      {"127.0.0.1:8443", "/home/me/me.p12"},
  };
  CertificateChoices parsed = corvel::parse_certificate_choices(text);
  // The loop below looks only for expected sites, so this count is what catches a bad line that
  // was kept. It must come first, because operator[] inserts a missing site.
  EXPECT_EQ(parsed.size(), 2u);
  for (const auto& [site, reference] : expected) EXPECT_EQ(parsed[site], reference) << site;
}

TEST(CertificateChoices, ALaterLineForTheSameSiteWinsAndALastLineNeedsNoNewline) {
  // Both lines name "h:1", so one entry remains, with "/b.pem" from the unterminated second line.
  CertificateChoices parsed = corvel::parse_certificate_choices("h:1\t/a.pem\nh:1\t/b.pem");
  EXPECT_EQ(parsed, (CertificateChoices{{"h:1", "/b.pem"}}));
}

TEST(CertificateChoices, WhatIsWrittenReadsBackAndWhatCannotStandInTheFileIsNotWritten) {
  const CertificateChoices choices = {{"a.example:443", "pkcs11:id=%02;type=cert"}, {"b.example:8443", "/k/b.pem"}};
  EXPECT_EQ(corvel::parse_certificate_choices(corvel::format_certificate_choices(choices)), choices);
  // Written as it stands, the first site would split into two lines, and the second of them would
  // read back as a choice of "/x.pem" for "x:1". The newline in the other reference would cut it
  // down to "/x".
  const CertificateChoices bad = {{"a.example:443\nx:1", "/x.pem"}, {"c.example:443", "/x\n.pem"}};
  EXPECT_EQ(corvel::format_certificate_choices(bad), "");
}

TEST(CertificateChoices, TheFileInTheDataDirectoryIsReplacedWholeAndOnlyItsOwnerReadsIt) {
  corvel_test::TempDir home;
  // The test does not create this directory, so reading must cope with its absence and the first
  // write has to create it.
  const auto directory = home.path() / "app";
  EXPECT_TRUE(corvel::read_certificate_choices(directory).empty());  // none yet
  std::string error;
  ASSERT_TRUE(corvel::write_certificate_choices(directory, {{"a:1", "/one.pem"}, {"b:2", "/two.pem"}}, error)) << error;
  // "a:1" is left out here and must be gone afterwards: a write replaces the earlier choices
  // instead of merging with them.
  ASSERT_TRUE(corvel::write_certificate_choices(directory, {{"b:2", "/three.pem"}}, error)) << error;
  EXPECT_EQ(corvel::read_certificate_choices(directory), (CertificateChoices{{"b:2", "/three.pem"}}));
  const auto permissions = std::filesystem::status(directory / "client-certificates").permissions();
  // The mask keeps the group and other bits, and all of them must be clear.
  EXPECT_EQ(permissions & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);

  // A directory where a file should be: the write fails and says why.
  corvel_test::TempDir other;
  std::filesystem::create_directories(other.path() / "client-certificates");
  EXPECT_FALSE(corvel::write_certificate_choices(other.path(), {{"a:1", "/x.pem"}}, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
