// The file of permission decisions: what reads, what is reported and kept as it was, and that
// what is written reads back the same.
#include "engine/webview/kept_permissions.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

using corvel::KeptPermissions;
using corvel::PermissionKind;

TEST(KeptPermissions, ReadsDecisionsAndSkipsComments) {
  std::vector<std::string> problems;
  auto kept = KeptPermissions::parse(
      "# kept\n\nnotifications https://auth.nuvel.com allow\r\n  geolocation\thttp://127.0.0.1:8080   block\n"
      "clipboard-read https://a.example allow",
      &problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(kept.find(PermissionKind::Notifications, "https://auth.nuvel.com"), true);
  EXPECT_EQ(kept.find(PermissionKind::Geolocation, "http://127.0.0.1:8080"), false);
  EXPECT_EQ(kept.find(PermissionKind::ClipboardRead, "https://a.example"), true);
  EXPECT_EQ(kept.find(PermissionKind::Geolocation, "https://auth.nuvel.com"), std::nullopt);
  auto notifications = kept.notifications();
  EXPECT_EQ(notifications.allowed, std::vector<std::string>{"https://auth.nuvel.com"});
  EXPECT_TRUE(notifications.denied.empty());
}

TEST(KeptPermissions, LinesThatDoNotReadAreReportedAndWrittenBackUnchanged) {
  const char* bad[] = {
      "notifications https://auth.nuvel.com",             // no answer
      "notifications https://auth.nuvel.com maybe",       // not an answer
      "telepathy https://auth.nuvel.com allow",           // not a kind
      "notifications auth.nuvel.com allow",               // not an origin
      "notifications https://auth.nuvel.com/path allow",  // an address, not an origin
      "notifications https:// allow",
      "notifications https://auth.nuvel.com allow extra",
  };
  for (const char* line : bad) {
    std::vector<std::string> problems;
    auto kept = KeptPermissions::parse(std::string("geolocation https://a.example allow\n") + line + "\n", &problems);
    ASSERT_EQ(problems.size(), 1u) << line;
    EXPECT_NE(problems.front().find("line 2"), std::string::npos) << problems.front();
    EXPECT_EQ(kept.find(PermissionKind::Geolocation, "https://a.example"), true) << line;
    EXPECT_EQ(kept.find(PermissionKind::Notifications, "https://auth.nuvel.com"), std::nullopt) << line;
    EXPECT_NE(kept.text().find(line), std::string::npos) << "lost: " << line;
  }
}

// Found by fuzzing: a line that does not read, ending in two carriage returns, lost one of them
// each time the file was written back.
TEST(KeptPermissions, WritingBackALineThatDoesNotReadChangesNothing) {
  const std::string text = std::string("\0\0\0\0\0s\0\x93\0\0\r\r", 12);
  const std::string written = KeptPermissions::parse(text).text();
  EXPECT_EQ(KeptPermissions::parse(written).text(), written);
  EXPECT_NE(written.find(std::string("\x93\0\0\r\r\n", 6)), std::string::npos);
}

TEST(KeptPermissions, WhatIsSavedLoadsTheSameAndALaterAnswerReplacesAnEarlierOne) {
  corvel_test::TempDir dir;
  const auto file = dir.path() / "deeper" / "permissions";
  EXPECT_EQ(KeptPermissions::load(file).text(), KeptPermissions().text()) << "a missing file has no decisions";
  KeptPermissions kept;
  kept.keep(PermissionKind::Notifications, "https://auth.nuvel.com", true);
  kept.keep(PermissionKind::Notifications, "https://other.example", false);
  kept.keep(PermissionKind::Notifications, "https://auth.nuvel.com", false);
  std::string error;
  ASSERT_TRUE(kept.save(file, &error)) << error;
  std::vector<std::string> problems;
  auto loaded = KeptPermissions::load(file, &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(loaded.text(), kept.text());
  EXPECT_EQ(loaded.find(PermissionKind::Notifications, "https://auth.nuvel.com"), false);
  EXPECT_EQ(loaded.notifications().denied.size(), 2u);
}

}  // namespace
