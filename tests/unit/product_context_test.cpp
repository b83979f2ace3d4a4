// The product's context as compiled from app/app.json and app/capabilities: one window, its
// identifier and package information, and an access list that admits nothing. The address and the
// identifier are the build's settings.
#include <gtest/gtest.h>

#include "app/context.h"
#include "engine/ipc/core_manifests.h"

namespace {

TEST(ProductContext, HoldsTheOneWindowAndThePackageInformation) {
  const corvel::Context context = nuvel::make_context();
  const corvel::Config& config = context.config;
  EXPECT_EQ(config.product_name, "Nuvel Auth");
  EXPECT_EQ(config.version, "0.1.0");
  EXPECT_EQ(config.identifier, NUVEL_IDENTIFIER);
  EXPECT_EQ(config.build.frontend_dist, "../dist");
  EXPECT_EQ(config.bundle.icon, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                           "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"}));
  EXPECT_TRUE(config.plugins.empty());
  EXPECT_TRUE(config.app.security.capabilities.empty());
  EXPECT_FALSE(config.app.security.csp);
  EXPECT_EQ(context.pattern.kind, corvel::PatternKind::Kind::Brownfield);

  corvel::WindowConfig expected;
  expected.title = "Nuvel Auth";
  expected.url = {corvel::WebviewUrl::Kind::External, NUVEL_REMOTE_URL};
  expected.width = 480;
  expected.height = 820;
  expected.min_width = 380;
  expected.min_height = 560;
  ASSERT_EQ(config.app.windows.size(), 1u);
  EXPECT_EQ(config.app.windows[0], expected);

  const corvel::PackageInfo& package = context.package_info;
  EXPECT_EQ(package.name, "Nuvel Auth");
  EXPECT_EQ(package.version.to_string(), "0.1.0");
  EXPECT_EQ(package.authors, "Nuvel");
  EXPECT_EQ(package.description, "Sign in to your Nuvel account");
  EXPECT_EQ(package.crate_name, "app");
  ASSERT_TRUE(context.default_window_icon);
  EXPECT_EQ(context.default_window_icon->width(), 32u);
  EXPECT_FALSE(context.app_icon);
  EXPECT_FALSE(context.global_script_sources);
}

TEST(ProductContext, AdmitsNoCommandAndCarriesTheCoreManifests) {
  const corvel::Context context = nuvel::make_context();
  const corvel::RuntimeAuthority& authority = context.runtime_authority;
  EXPECT_TRUE(authority.allowed_commands().empty());
  EXPECT_TRUE(authority.denied_commands().empty());
  EXPECT_FALSE(authority.has_app_manifest());
  EXPECT_EQ(authority.manifests().size(), corvel::core_manifests().size());
  EXPECT_FALSE(authority.resolve_access("plugin:window|start_dragging", "main", "main",
                                        corvel::Origin::remote(NUVEL_REMOTE_URL)));
  EXPECT_FALSE(authority.resolve_access("plugin:event|listen", "main", "main", corvel::Origin::local()));
}

}  // namespace
