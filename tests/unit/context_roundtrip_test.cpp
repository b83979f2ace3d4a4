// A configuration with every setting, compiled at build time (tests/context/), holds what its
// file says: windows as the engine's reader reads them, and every other section.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/config/context.h"
#include "engine/ipc/core_manifests.h"

namespace every_setting {
// These four are declared by hand, so their names and namespace have to agree with the compiled
// configuration or the test does not link.
corvel::Config config();
corvel::PackageInfo package_info();
corvel::ResolvedTables access_tables();
corvel::Context make_context();
}  // namespace every_setting

namespace {

// Reads the same configuration again at run time, to compare it with the compiled form. It parses
// on each call, and a missing or malformed file makes the JSON library throw, which fails the test
// that asked.
nlohmann::json file() {
  std::ifstream in(CORVEL_CONTEXT_CONFIG);
  return nlohmann::json::parse(in);
}

// Compares two routes to the same windows: the compiled configuration, and the engine's reader
// applied to the file. A setting lost while compiling shows up as a difference between the two.
TEST(CompiledContext, WindowsAreWhatTheEngineReaderReads) {
  const corvel::Config config = every_setting::config();
  // A copy and not a reference, since the document that file() returns is gone at the end of this
  // statement.
  const nlohmann::json windows = file()["app"]["windows"];
  // Has to stop the test on a mismatch, because the loop uses one index for both lists.
  ASSERT_EQ(config.app.windows.size(), windows.size());
  for (size_t i = 0; i < windows.size(); ++i) {
    auto read = corvel::window_config_from_json(windows[i]);
    ASSERT_TRUE(read) << read.error().to_string();
    EXPECT_EQ(config.app.windows[i], *read) << "window " << i;
  }
  EXPECT_EQ(config.app.windows[0].title, "T\xc3\xa9st \xe2\x9c\x93 ?\?=");
  EXPECT_EQ(config.app.windows[0].user_agent, "Agent \"quoted\" \\ back");
}

// Checks the remaining sections against literal values, so the expectations here have to change
// together with the configuration file.
TEST(CompiledContext, HoldsEverySection) {
  const corvel::Config config = every_setting::config();
  EXPECT_EQ(config.schema, "config.schema.json");
  EXPECT_EQ(config.main_binary_name, "every-setting");
  EXPECT_EQ(config.identifier, "org.example.every-setting");

  const corvel::SecurityConfig& security = config.app.security;
  ASSERT_TRUE(security.csp);
  // The policy is a variant. This one is written as a map of directives and dev_csp as a single
  // string, so both forms are covered; std::get throws if the wrong one is held.
  const auto& directives = std::get<std::map<std::string, corvel::CspDirectiveSources>>(security.csp->value);
  EXPECT_EQ(directives.at("default-src"), (corvel::CspDirectiveSources{"'self'", "corvel:"}));
  EXPECT_EQ(directives.at("img-src"), (corvel::CspDirectiveSources{"'self'", "data:"}));
  EXPECT_EQ(std::get<std::string>(security.dev_csp->value), "default-src *");
  EXPECT_TRUE(security.freeze_prototype);
  EXPECT_FALSE(security.sandbox);
  // The setting names particular directives instead of switching them all off: style-src must be
  // left alone while img-src may still be changed.
  EXPECT_FALSE(security.dangerous_disable_asset_csp_modification.can_modify("style-src"));
  EXPECT_TRUE(security.dangerous_disable_asset_csp_modification.can_modify("img-src"));
  EXPECT_EQ(security.asset_protocol.scope, std::vector<std::string>{"$APPDATA/**"});
  EXPECT_TRUE(security.asset_protocol.enable);
  EXPECT_EQ(security.pattern, (corvel::PatternKind{corvel::PatternKind::Kind::Isolation, "../isolation"}));
  ASSERT_EQ(security.capabilities.size(), 2u);
  // The first capability is a reference by name, the second a whole object kept as JSON.
  EXPECT_EQ(std::get<std::string>(security.capabilities[0].value), "windows");
  EXPECT_EQ(std::get<nlohmann::json>(security.capabilities[1].value)["identifier"], "inline");
  ASSERT_TRUE(security.headers);
  // The entries are compared as a list of pairs, so their order counts as well as their text.
  EXPECT_EQ(security.headers->entries(),
            (std::vector<std::pair<std::string, std::string>>{{"Access-Control-Allow-Methods", "GET, POST"},
                                                              {"Cross-Origin-Opener-Policy", "same-origin"},
                                                              {"Permissions-Policy", "camera (); geolocation (self)"}}));

  ASSERT_TRUE(config.app.tray_icon);
  EXPECT_EQ(config.app.tray_icon->id, "tray");
  EXPECT_EQ(config.app.tray_icon->icon_path, "icons/tray.png");
  EXPECT_TRUE(config.app.tray_icon->icon_as_template);
  EXPECT_FALSE(config.app.tray_icon->menu_on_left_click);
  EXPECT_EQ(config.app.tray_icon->tooltip, "Tip");
  // A setting left out stays unset and does not turn into an empty string. The same goes for the
  // config directory below.
  EXPECT_FALSE(config.app.tray_icon->title);
  const auto& dirs = std::get<corvel::AppDirectoryPaths>(config.app.app_directories_override->value);
  EXPECT_EQ(dirs.data, std::filesystem::path("/data"));
  EXPECT_EQ(dirs.log, std::filesystem::path("/log"));
  EXPECT_FALSE(dirs.config);
  EXPECT_TRUE(config.app.with_global_corvel);
  EXPECT_TRUE(config.app.enable_gtk_app_id);
  EXPECT_TRUE(config.app.macos_private_api);

  EXPECT_EQ(config.build.frontend_dist, "dist");
  EXPECT_EQ(config.build.dev_url, "http://localhost:5173/");
  EXPECT_EQ(config.build.before_dev_command, "npm run dev");
  EXPECT_EQ(config.build.before_build_command, "npm run build");
  EXPECT_EQ(config.build.before_bundle_command, "true");
  EXPECT_EQ(config.bundle.icon, std::vector<std::string>{"icons/a.png"});
  // Plugin settings have no fixed type, so the JSON is compared with the file's as it stands.
  EXPECT_EQ(config.plugins.at("demo"), file()["plugins"]["demo"]);
}

TEST(CompiledContext, PackageInformationComesFromTheFileAndTheBuild) {
  const corvel::PackageInfo info = every_setting::package_info();
  EXPECT_EQ(info.name, "Every Setting");
  EXPECT_EQ(info.version, *corvel::SemVer::parse("2.3.4-rc.1+build.5"));
  EXPECT_EQ(info.authors, "someone");
  EXPECT_EQ(info.description, "Every setting");
  EXPECT_EQ(info.crate_name, "every");
}

// The configuration lists "windows" and writes one capability inline.
TEST(CompiledContext, AccessTablesHoldTheCapabilitiesInForce) {
  // Has to outlive the reference to its authority on the next line.
  const corvel::Context context = every_setting::make_context();
  const corvel::RuntimeAuthority& authority = context.runtime_authority;
  EXPECT_EQ(context.pattern.kind, corvel::PatternKind::Kind::Isolation);
  std::vector<std::string> allowed;
  for (const auto& [command, entries] : authority.allowed_commands()) allowed.push_back(command);
  // The list is exact: what the capabilities do not name is not granted, and no default set is
  // added behind their back.
  EXPECT_EQ(allowed, (std::vector<std::string>{"plugin:path|join", "plugin:window|set_title"}));
  const auto& title = authority.allowed_commands().at("plugin:window|set_title");
  ASSERT_EQ(title.size(), 2u);
  EXPECT_TRUE(title[0].context.is_local());
  EXPECT_EQ(title[1].context.remote_url()->source, "https://*.example.com/*");
  // In a label pattern `?` stands for one character, so `si?e` matches the window `side` used
  // below.
  EXPECT_EQ(title[1].windows, (std::vector<std::string>{"main", "si?e"}));
  EXPECT_EQ(title[1].webviews, std::vector<std::string>{"plain"});

  const corvel::Origin site = corvel::Origin::remote("https://www.example.com/page");
  // From the remote site, `side` passes by its window and `plain` by its webview, while `other`
  // with `other` matches neither list. The close command has no entry, so it fails although the
  // label `main` is listed.
  EXPECT_TRUE(authority.resolve_access("plugin:window|set_title", "side", "side", site));
  EXPECT_TRUE(authority.resolve_access("plugin:window|set_title", "other", "plain", site));
  EXPECT_FALSE(authority.resolve_access("plugin:window|set_title", "other", "other", site));
  EXPECT_FALSE(authority.resolve_access("plugin:window|close", "main", "main", site));
  // Join is granted to `side` and not to `main`, which shows that the two capabilities keep their
  // own windows instead of sharing one list.
  EXPECT_TRUE(authority.resolve_access("plugin:path|join", "side", "side", corvel::Origin::local()));
  EXPECT_FALSE(authority.resolve_access("plugin:path|join", "main", "main", corvel::Origin::local()));
  EXPECT_FALSE(authority.resolve_access("plugin:event|listen", "main", "main", corvel::Origin::local()));
  EXPECT_EQ(authority.manifests().size(), corvel::core_manifests().size());
}

}  // namespace
