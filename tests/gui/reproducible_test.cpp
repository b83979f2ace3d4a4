// The product's Debian package is reproducible: the same source built in another place (a copy of
// the source at another path, a build tree of its own) gives a package with the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/command.h"
#include "tests/support/temp_dir.h"

namespace {

using corvel_test::run_command;
using corvel_test::TempDir;
namespace fs = std::filesystem;

// The .deb that cpack makes from the build tree `tree` in `out`.
std::string pack(const std::string& tree, const fs::path& out, std::string* log) {
  auto packed = run_command("cpack --config '" + tree + "/CPackConfig.cmake' -G DEB -B '" + out.string() + "'");
  *log += packed.output;
  for (const auto& entry : fs::directory_iterator(out)) {
    if (entry.path().extension() == ".deb") return entry.path().string();
  }
  return "";
}

// Which files of two packages differ, for the failure report.
std::string differences(const std::string& a, const std::string& b, const TempDir& scratch) {
  const std::string x = (scratch.path() / "unpacked-here").string(), y = (scratch.path() / "unpacked-there").string();
  run_command("mkdir -p '" + x + "' '" + y + "' && dpkg-deb -R '" + a + "' '" + x + "' && dpkg-deb -R '" + b +
              "' '" + y + "'");
  return run_command("diff -r -q '" + x + "' '" + y + "'; cmp -l '" + a + "' '" + b + "' | head -5").output;
}

TEST(ReproducibleBuild, TheSameSourceBuiltFromAnotherPathMakesTheSamePackage) {
  if (std::string(CORVEL_CXX_FLAGS).find("-fsanitize") != std::string::npos) {
    GTEST_SKIP() << "sanitizer builds are built without Debian's flags and are never packaged";
  }
  TempDir scratch;
  // Another path, of another length, for the source and for the build tree.
  const fs::path source = scratch.path() / "elsewhere" / "corvel-source";
  const fs::path tree = scratch.path() / "b";
  auto copied = run_command(
      "mkdir -p '" + source.string() + "' && cd '" CORVEL_SOURCE_DIR "' && "
      "git ls-files -z --cached --others --exclude-standard | "
      "tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C '" + source.string() + "' && "
      "ln -s '" CORVEL_SOURCE_DIR "/js/node_modules' '" + source.string() + "/js/node_modules'");
  ASSERT_EQ(copied.status, 0) << copied.output;

  auto configured = run_command(
      "cmake -S '" + source.string() + "' -B '" + tree.string() + "' -DBUILD_TESTING=OFF"
      " -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DCMAKE_BUILD_TYPE='" CORVEL_BUILD_TYPE "' -DCMAKE_CXX_COMPILER='" CORVEL_CXX_COMPILER "'"
      " -DCMAKE_CXX_FLAGS='" CORVEL_CXX_FLAGS "' -D" CORVEL_BUILD_TYPE_FLAGS_VARIABLE "='" CORVEL_BUILD_TYPE_FLAGS "'"
      " -DNUVEL_DOMAIN='" NUVEL_DOMAIN "'"
      " -DNUVEL_REMOTE_URL='" NUVEL_REMOTE_URL "' -DNUVEL_ALLOWED_PROVIDER_ORIGINS='" NUVEL_PROVIDER_ORIGINS "'");
  ASSERT_EQ(configured.status, 0) << configured.output;
  // Only what the package holds; a few jobs, since the suite runs beside it.
  auto built = run_command("cmake --build '" + tree.string() + "' --target nuvel-package-inputs -j4");
  ASSERT_EQ(built.status, 0) << built.output.substr(built.output.size() > 20000 ? built.output.size() - 20000 : 0);

  std::string log;
  const fs::path out_here = scratch.path() / "here", out_there = scratch.path() / "there";
  fs::create_directories(out_here);
  fs::create_directories(out_there);
  const std::string here = pack(CORVEL_BINARY_DIR, out_here, &log);
  const std::string there = pack(tree.string(), out_there, &log);
  ASSERT_FALSE(here.empty()) << log;
  ASSERT_FALSE(there.empty()) << log;
  auto same = run_command("cmp '" + here + "' '" + there + "'");
  EXPECT_EQ(same.status, 0) << "the packages differ:\n" << differences(here, there, scratch);
}

}  // namespace
