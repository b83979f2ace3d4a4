/*
 * Parses version texts and checks both outcomes: a valid text gives the expected numbers and
 * identifier lists, an invalid one an error that quotes it in backticks. Valid texts are also
 * printed again and must come back unchanged.
 */
#include "engine/config/package_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvel {
namespace {

// A hyphen after the plus belongs to the build part: `rc.1+build.1-x` gives the build identifiers
// `build` and `1-x`. Leading zeros are allowed there, as in `001`, and in mixed identifiers such
// as `0a`.
TEST(SemVerParse, ValidVersions) {
  struct Case {
    std::string text;
    SemVer version;
  };
  // The last row is the largest 64-bit unsigned number; one more is among the invalid texts, so
  // overflow is an error and does not wrap.
  const std::vector<Case> cases = {
      {"0.1.0", {0, 1, 0, {}, {}}},
      {"10.20.30", {10, 20, 30, {}, {}}},
      {"1.2.3-alpha.1", {1, 2, 3, {"alpha", "1"}, {}}},
      {"1.0.0-0.3.7", {1, 0, 0, {"0", "3", "7"}, {}}},
      {"1.0.0-x-y-z.--", {1, 0, 0, {"x-y-z", "--"}, {}}},
      {"1.0.0-alpha+001", {1, 0, 0, {"alpha"}, {"001"}}},
      {"1.0.0+21AF26D3----117B344092BD", {1, 0, 0, {}, {"21AF26D3----117B344092BD"}}},
      {"1.0.0-rc.1+build.1-x", {1, 0, 0, {"rc", "1"}, {"build", "1-x"}}},
      {"1.0.0-0a.00a", {1, 0, 0, {"0a", "00a"}, {}}},
      {"18446744073709551615.0.0", {18446744073709551615ull, 0, 0, {}, {}}},
  };
  for (const auto& c : cases) {
    auto parsed = SemVer::parse(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error().to_string();
    EXPECT_EQ(*parsed, c.version) << c.text;
    EXPECT_EQ(parsed->to_string(), c.text);
  }
}

TEST(SemVerParse, InvalidVersions) {
  // Surrounding blanks are not trimmed, and a purely numeric pre-release identifier may not start
  // with zero, as `1.2.3-01` shows.
  for (const std::string text :
       {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.03", "1.2.3-", "1.2.3+", "1.2.3-01", "1.2.3-a..b",
        "1.2.3+a+b", "1.2.3-a_b", " 1.2.3", "1.2.3 ", "v1.2.3", "1.2.-3", "1..3", "a.b.c", "1.2.3-+x",
        "18446744073709551616.0.0"}) {
    auto parsed = SemVer::parse(text);
    ASSERT_FALSE(parsed.ok()) << "'" << text << "'";
    EXPECT_NE(parsed.error().to_string().find("`" + text + "`"), std::string::npos) << parsed.error().to_string();
  }
}

}  // namespace
}  // namespace corvel
