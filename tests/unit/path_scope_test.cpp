// Path scopes: patterns, paths from pages, and paths granted by a dialog.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/scope/path_scope.h"
#include "tests/support/temp_dir.h"

namespace corvel {
namespace {

TEST(PathScope, PatternsMatchWholePathsByName) {
  struct Case {
    const char* pattern;
    const char* path;
    bool matches;
  };
  const Case cases[] = {
      {"/home/u/notes.txt", "/home/u/notes.txt", true},
      {"/home/u/notes.txt", "/home/u/notes.txt.bak", false},
      {"/home/u/*", "/home/u/a.txt", true},
      {"/home/u/*", "/home/u/sub/a.txt", false},  // * stays within one name
      {"/home/u/*.txt", "/home/u/a.txt", true},
      {"/home/u/*.txt", "/home/u/a.md", false},
      {"/home/u/?.txt", "/home/u/a.txt", true},
      {"/home/u/?.txt", "/home/u/ab.txt", false},
      {"/home/u/**", "/home/u/sub/deeper/a.txt", true},
      {"/home/u/**", "/home/u", true},  // a folder scope admits the folder
      {"/home/u/**", "/home/user/a.txt", false},
      {"/home/u/**/*.txt", "/home/u/a.txt", true},
      {"/home/u/**/*.txt", "/home/u/x/y/a.txt", true},
      {"/home/u/**/*.txt", "/home/u/x/y/a.md", false},
      {"/home/u", "/home/u/a", false},
  };
  for (const Case& c : cases) EXPECT_EQ(path_matches(c.pattern, c.path), c.matches) << c.pattern << " " << c.path;
}

TEST(PathScope, PagePathsMustBeAbsoluteAndAreNormalised) {
  EXPECT_FALSE(checked_absolute_path(""));
  EXPECT_FALSE(checked_absolute_path("notes.txt"));
  EXPECT_FALSE(checked_absolute_path("./a"));
  EXPECT_FALSE(checked_absolute_path(std::string("/tmp/a\0b", 8)));
  EXPECT_EQ(checked_absolute_path("/no-such-dir/x/../y/").value(), "/no-such-dir/y");
  EXPECT_EQ(checked_absolute_path("/../../no-such-dir").value(), "/no-such-dir");
}

TEST(PathScope, ALinkCannotLeadOutOfAScope) {
  corvel_test::TempDir dir;
  const auto inside = dir.path() / "inside";
  const auto outside = dir.path() / "outside";
  std::filesystem::create_directories(inside);
  std::filesystem::create_directories(outside);
  std::filesystem::create_directory_symlink(outside, inside / "link");
  const std::string real_inside = std::filesystem::canonical(inside).string();
  const auto through_link = checked_absolute_path((inside / "link" / "secret.txt").string());
  ASSERT_TRUE(through_link);
  EXPECT_FALSE(scope_admits({real_inside + "/**"}, {}, nullptr, through_link.value()));
  EXPECT_TRUE(scope_admits({real_inside + "/**"}, {}, nullptr, checked_absolute_path((inside / "a.txt").string()).value()));
}

TEST(PathScope, DeniedWinsOverAllowedAndGranted) {
  GrantedPaths granted;
  granted.grant_file("/home/u/chosen.txt");
  granted.grant_folder("/home/u/project");
  const std::vector<std::string> allow = {"/home/u/docs/**"};
  const std::vector<std::string> deny = {"/home/u/docs/private/**", "/home/u/project/.git/**"};
  EXPECT_TRUE(scope_admits(allow, deny, &granted, "/home/u/docs/a.txt"));
  EXPECT_FALSE(scope_admits(allow, deny, &granted, "/home/u/docs/private/a.txt"));
  EXPECT_TRUE(scope_admits(allow, deny, &granted, "/home/u/chosen.txt"));
  EXPECT_FALSE(scope_admits(allow, deny, &granted, "/home/u/chosen.txt.bak"));
  EXPECT_FALSE(scope_admits(allow, deny, &granted, "/home/u/other.txt"));
  EXPECT_TRUE(scope_admits(allow, deny, &granted, "/home/u/project/src/main.cpp"));
  EXPECT_FALSE(scope_admits(allow, deny, &granted, "/home/u/project/.git/config"));
  EXPECT_FALSE(scope_admits(allow, deny, &granted, "/home/u/project-old/a"));
  EXPECT_FALSE(scope_admits(allow, deny, nullptr, "/home/u/chosen.txt"));
}

TEST(PathScope, PatternsAreAbsoluteOrStartWithAKnownDirectory) {
  EXPECT_EQ(resolve_scope_pattern("/srv/../data/**", nullptr).value(), "/data/**");
  EXPECT_FALSE(resolve_scope_pattern("relative/**", nullptr));
  EXPECT_FALSE(resolve_scope_pattern("", nullptr));
  const auto unknown = resolve_scope_pattern("$NOWHERE/**", nullptr);
  ASSERT_FALSE(unknown);
  EXPECT_NE(unknown.error().to_string().find("unknown directory $NOWHERE"), std::string::npos);
}

TEST(PathScope, ScopeValuesAreTextsOrPathObjects) {
  EXPECT_EQ(nlohmann::json("/a").get<ScopePath>().path, "/a");
  EXPECT_EQ(nlohmann::json({{"path", "$HOME/**"}}).get<ScopePath>().path, "$HOME/**");
  EXPECT_THROW(nlohmann::json(3).get<ScopePath>(), nlohmann::json::exception);
  EXPECT_THROW(nlohmann::json({{"url", "/a"}}).get<ScopePath>(), nlohmann::json::exception);
}

}  // namespace
}  // namespace corvel
