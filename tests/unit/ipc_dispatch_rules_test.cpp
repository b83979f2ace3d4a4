/*
 * Checks three decisions behind invoke dispatch: how a command string splits into plugin and
 * command, whether a page URL counts as local, and which URL the application itself is served
 * from. Each test feeds literal inputs through one function and compares the result, so no
 * application or webview is built. What application_url yields is the kind of value is_local_url
 * takes as its second argument.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/config/config.h"
#include "engine/ipc/command_name.h"
#include "engine/ipc/local_origin.h"

namespace corvel {
namespace {

// The prefix is matched with case and needs its colon, so "Plugin:window|x" and "plugin" give no
// split. A second bar ends the command: "plugin:window|a|b" yields "a" and drops "b", while
// "plugin:w||x" yields an empty command.
TEST(SplitPluginCommand, PluginNameThenCommandUpToTheNextBar) {
  struct Case {
    std::string cmd;
    bool plugin;
    std::string name;
    std::string command;
  };
  const std::vector<Case> cases = {
      {"plugin:window|set_title", true, "window", "set_title"},
      {"plugin:window", true, "window", ""},
      {"plugin:window|a|b", true, "window", "a"},
      {"plugin:|x", true, "", "x"},
      {"plugin:", true, "", ""},
      {"plugin:w||x", true, "w", ""},
      {"plugin", false, "", ""},
      {"greet", false, "", ""},
      {"Plugin:window|x", false, "", ""},
  };
  for (const auto& c : cases) {
    const auto split = split_plugin_command(c.cmd);
    ASSERT_EQ(split.has_value(), c.plugin) << c.cmd;
    if (!split) continue;
    EXPECT_EQ(split->plugin, c.name) << c.cmd;
    EXPECT_EQ(split->command, c.command) << c.cmd;
  }
}

TEST(LocalOrigin, AssetOriginApplicationUrlAndOwnSchemesAreLocal) {
  const auto app_schemes = [](std::string_view scheme) { return scheme == "myapp"; };
  struct Case {
    std::string url;
    std::string app_url;
    bool local;
  };
  const std::vector<Case> cases = {
      {"corvel://localhost", "corvel://localhost", true},
      {"corvel://localhost/nested/page.html", "https://frontend.test", true},
      {"CORVEL://LOCALHOST", "corvel://localhost", true},
      {"corvel://elsewhere", "https://frontend.test", false},
      {"https://auth.example.com", "corvel://localhost", false},
      {"https://auth.example.com", "https://auth.example.com/app/", true},
      {"https://auth.example.com:443/x", "https://auth.example.com", true},
      {"https://auth.example.com:8443", "https://auth.example.com", false},
      {"http://auth.example.com", "https://auth.example.com", false},
      {"https://evil.example.com", "https://auth.example.com", false},
      {"myapp://anything", "corvel://localhost", true},
      {"null", "corvel://localhost", false},
      // Both sides are read as a browser reads them before they are compared.
      {"https://AUTH.example.com:443/%zz", "https://auth.example.com/app/", true},
      {"https://xn--bcher-kva.example", "https://bücher.example/", true},
      {"http://0x7f.1:8080", "http://127.0.0.1:8080/", true},
      {"http://[0:0::1]:8080", "http://[::1]:8080", true},
      {"https://auth.example.com@evil.example", "https://auth.example.com", false},
      {"https://auth.example.com.evil.example", "https://auth.example.com", false},
      {"https://auth example.com", "https://auth example.com", false},  // a space: no URL at all
      {"corvel://localhost%2F.evil", "https://frontend.test", false},
      {"corvel:localhost", "corvel://localhost", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_local_url(c.url, c.app_url, app_schemes), c.local) << c.url;
}

// A path or an empty string falls back to the built-in origin; a URL comes back unchanged,
// trailing slash included.
TEST(LocalOrigin, ApplicationUrlIsTheFrontendOnlyWhenItIsAUrl) {
  Config config;
  config.build.frontend_dist = "../dist";
  EXPECT_EQ(application_url(config), "corvel://localhost");
  config.build.frontend_dist = "";
  EXPECT_EQ(application_url(config), "corvel://localhost");
  config.build.frontend_dist = "https://frontend.test/";
  EXPECT_EQ(application_url(config), "https://frontend.test/");
}

}  // namespace
}  // namespace corvel
