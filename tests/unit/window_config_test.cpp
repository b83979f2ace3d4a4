#include "engine/config/window_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvel {
namespace {

using nlohmann::json;

WindowConfig read_ok(const json& value) {
  auto read = window_config_from_json(value);
  EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().to_string());
  return read.ok() ? read.value() : WindowConfig{};
}

std::string read_error(const json& value) {
  auto read = window_config_from_json(value);
  EXPECT_FALSE(read.ok()) << value.dump();
  if (read.ok()) return "";
  EXPECT_EQ(read.error().kind(), Error::Kind::Json);
  return read.error().to_string();
}

TEST(WindowConfigRead, EmptyObjectGivesDefaults) {
  const WindowConfig config = read_ok(json::object());
  EXPECT_EQ(config, WindowConfig{});
  EXPECT_EQ(config.label, "main");
  EXPECT_EQ(config.title, "Corvel App");
  EXPECT_TRUE(config.create);
  EXPECT_TRUE(config.drag_drop_enabled);
  EXPECT_TRUE(config.resizable && config.maximizable && config.minimizable && config.closable);
  EXPECT_TRUE(config.focus && config.focusable && config.visible && config.decorations && config.shadow);
  EXPECT_TRUE(config.allow_link_preview);
  EXPECT_TRUE(config.general_autofill_enabled);
  EXPECT_EQ(config.title_bar_style, TitleBarStyle::Visible);
  EXPECT_EQ(config.scroll_bar_style, ScrollBarStyle::Default);
  // Absent optionals stay absent.
  EXPECT_FALSE(config.x || config.y || config.min_width || config.max_height);
  EXPECT_FALSE(config.theme || config.user_agent || config.prevent_overflow || config.devtools);
  EXPECT_FALSE(config.background_color || config.data_directory || config.data_store_identifier);
  EXPECT_FALSE(config.window_effects || config.proxy_url || config.parent);
}

TEST(WindowConfigRead, WidthOnlyKeepsOtherDefaults) {
  const WindowConfig config = read_ok({{"width", 100}});
  EXPECT_EQ(config.width, 100);
  EXPECT_EQ(config.height, 600);
  EXPECT_EQ(config.title, "Corvel App");
  EXPECT_EQ(config.label, "main");
  EXPECT_EQ(config.url, (WebviewUrl{WebviewUrl::Kind::AppPath, "index.html"}));
}

TEST(WindowConfigRead, XWithoutYLeavesYAbsent) {
  const WindowConfig config = read_ok({{"x", 10.5}, {"y", nullptr}});
  EXPECT_EQ(config.x, 10.5);
  EXPECT_FALSE(config.y.has_value());
}

TEST(WindowConfigRead, AliasesSetTheirMember) {
  const WindowConfig config = read_ok({{"user-agent", "UA"},
                                       {"min-width", 380},
                                       {"always-on-top", true},
                                       {"disable_input_accessory_view", true},
                                       {"limit-navigations-to-app-bound-domains", true},
                                       {"general-autofill-enabled", false},
                                       {"windowClassname", "cls"}});
  EXPECT_EQ(config.user_agent, "UA");
  EXPECT_EQ(config.min_width, 380);
  EXPECT_TRUE(config.always_on_top);
  EXPECT_TRUE(config.disable_input_accessory_view);
  EXPECT_TRUE(config.limit_navigations_to_app_bound_domains);
  EXPECT_FALSE(config.general_autofill_enabled);
  EXPECT_EQ(config.window_classname, "cls");
}

TEST(WindowConfigRead, TwoFormsOfOneKeyAreADuplicate) {
  struct Case {
    json value;
    std::string key;
  };
  const std::vector<Case> cases = {
      {{{"user-agent", "a"}, {"userAgent", "b"}}, "userAgent"},
      {{{"min-width", 1}, {"minWidth", 2}}, "minWidth"},
      {{{"disable_input_accessory_view", true}, {"disable-input-accessory-view", false}}, "disableInputAccessoryView"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_error(c.value), "JSON error: duplicate field `" + c.key + "`");
  }
}

TEST(WindowConfigRead, TextIsReadInTheOrderWritten) {
  struct Case {
    std::string text;
    std::string error;  // empty: reads
  };
  const std::vector<Case> cases = {
      {R"({"title":"a","title":"b"})", "duplicate field `title`"},
      {R"({"userAgent":"a","user-agent":"b"})", "duplicate field `userAgent`"},
      // The first fault written, where sorted keys would name the other.
      {R"({"width":"wide","height":"tall"})", "invalid type: string \"wide\", expected a number"},
      {R"({"zzz":1,"alwaysOnTop":"yes"})", "unknown field `zzz`"},
      // A fault before a repeated key is the one named.
      {R"({"title":5,"title":"b"})", "invalid type: integer `5`, expected a string"},
      {R"( { "label" : "x" , "title" : "t" } )", ""},
      {R"([1])", "invalid type: sequence, expected struct WindowConfig"},
  };
  for (const auto& c : cases) {
    auto read = window_config_from_text(c.text);
    if (c.error.empty()) {
      ASSERT_TRUE(read.ok()) << c.text << ": " << read.error().to_string();
      EXPECT_EQ(read.value(), read_ok(json::parse(c.text)));
      continue;
    }
    ASSERT_FALSE(read.ok()) << c.text;
    EXPECT_TRUE(read.error().to_string().starts_with("JSON error: " + c.error)) << c.text << ": "
                                                                                << read.error().to_string();
  }
}

TEST(WindowConfigRead, UnknownFieldListsEveryForm) {
  const std::vector<std::string> forms = {
      "label", "create", "url", "user-agent", "userAgent", "drag-drop-enabled", "dragDropEnabled", "center", "x",
      "y", "width", "height", "min-width", "minWidth", "min-height", "minHeight", "max-width", "maxWidth",
      "max-height", "maxHeight", "prevent-overflow", "preventOverflow", "resizable", "maximizable", "minimizable",
      "closable", "title", "fullscreen", "focus", "focusable", "transparent", "maximized", "visible", "decorations",
      "always-on-bottom", "alwaysOnBottom", "always-on-top", "alwaysOnTop", "visible-on-all-workspaces",
      "visibleOnAllWorkspaces", "content-protected", "contentProtected", "skip-taskbar", "skipTaskbar",
      "windowClassname", "no-redirection-bitmap", "noRedirectionBitmap", "theme", "title-bar-style",
      "titleBarStyle", "traffic-light-position", "trafficLightPosition", "hidden-title", "hiddenTitle",
      "accept-first-mouse", "acceptFirstMouse", "tabbing-identifier", "tabbingIdentifier",
      "additional-browser-args", "additionalBrowserArgs", "shadow", "window-effects", "windowEffects", "incognito",
      "parent", "proxy-url", "proxyUrl", "zoom-hotkeys-enabled", "zoomHotkeysEnabled",
      "browser-extensions-enabled", "browserExtensionsEnabled", "use-https-scheme", "useHttpsScheme", "devtools",
      "background-color", "backgroundColor", "background-throttling", "backgroundThrottling",
      "javascript-disabled", "javascriptDisabled", "allow-link-preview", "allowLinkPreview",
      "disable-input-accessory-view", "disableInputAccessoryView", "disable_input_accessory_view",
      "data-directory", "dataDirectory", "data-store-identifier", "dataStoreIdentifier", "scroll-bar-style",
      "scrollBarStyle", "limit-navigations-to-app-bound-domains", "limitNavigationsToAppBoundDomains",
      "activity-name", "activityName", "created-by-activity-name", "createdByActivityName",
      "requested-by-scene-identifier", "requestedBySceneIdentifier", "general-autofill-enabled",
      "generalAutofillEnabled"};
  ASSERT_EQ(forms.size(), 101u);
  std::string list;
  for (const auto& form : forms) list += (list.empty() ? "`" : ", `") + form + "`";

  // Every form is known, whatever its value does.
  for (const auto& form : forms) {
    auto read = window_config_from_json({{form, json::object()}});
    if (!read.ok()) {
      EXPECT_EQ(read.error().to_string().find("unknown field"), std::string::npos) << form;
    }
  }
  for (const std::string key : {"bogus", "Label", "user_agent", "min_width"}) {
    EXPECT_EQ(read_error({{"width", 1}, {key, 1}}), "JSON error: unknown field `" + key + "`, expected one of " + list);
  }
}

TEST(WindowConfigRead, WrongJsonTypesFail) {
  EXPECT_NE(read_error(json::array()).find("invalid type"), std::string::npos);
  for (const json& value : {json{{"center", "yes"}}, json{{"width", "100"}}, json{{"width", nullptr}},
                            json{{"label", 1}}, json{{"devtools", 1}}, json{{"titleBarStyle", nullptr}},
                            json{{"theme", 5}}, json{{"userAgent", false}}}) {
    const std::string text = read_error(value);
    EXPECT_NE(text.find("invalid type"), std::string::npos) << text;
  }
  EXPECT_NE(read_error({{"center", "yes"}}).find("\"yes\""), std::string::npos);
}

TEST(WindowConfigRead, UrlClassification) {
  using K = WebviewUrl::Kind;
  struct Case {
    std::string text;
    K kind;
    std::string value;  // a URL keeps its serialisation, a path stays as given
  };
  const std::vector<Case> cases = {
      {"https://auth.example.com/sign-in?x=1", K::External, "https://auth.example.com/sign-in?x=1"},
      {"http://localhost:8080", K::External, "http://localhost:8080/"},
      {"HTTPS://EXAMPLE.COM/", K::External, "https://example.com/"},
      {"https://a.example/%zz", K::External, "https://a.example/%zz"},  // a broken escape is still a URL
      {"http:foo", K::External, "http://foo/"},                         // read as a browser reads it
      {"https://bücher.example/", K::External, "https://xn--bcher-kva.example/"},
      {" https://auth.example.com/\n", K::External, "https://auth.example.com/"},
      {"corvel://localhost/index.html", K::CustomProtocol, "corvel://localhost/index.html"},
      {"mailto:someone@example.com", K::CustomProtocol, "mailto:someone@example.com"},
      {"index.html", K::AppPath, "index.html"},
      {"/index.html", K::AppPath, "/index.html"},
      {"sub/page.html#top", K::AppPath, "sub/page.html#top"},
      {"my page.html", K::AppPath, "my page.html"},
      {"", K::AppPath, ""},
  };
  for (const auto& c : cases) {
    const WindowConfig config = read_ok({{"url", c.text}});
    EXPECT_EQ(config.url.kind, c.kind) << c.text;
    EXPECT_EQ(config.url.value, c.value) << c.text;
  }
  EXPECT_EQ(read_error({{"url", 42}}),
            "JSON error: data did not match any variant of untagged enum WebviewUrlDeserializer");
}

// A text that names a scheme but is no URL is refused, not loaded as an asset path.
TEST(WindowConfigRead, UrlsThatDoNotParseAreRefused) {
  struct Case {
    std::string text;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"http://a b/", "invalid domain character"},
      {"https://exa<mple.com/", "invalid domain character"},
      {"custom://a b/", "invalid domain character"},
      {"https://host:99999/", "invalid port number"},
      {"https://host:8o/", "invalid port number"},
      {"http://[::1/", "invalid IPv6 address"},
      {"http://1.2.3.256/", "invalid IPv4 address"},
      {"https://", "empty host"},
      {"http://user@/", "empty host"},
      {"https://a\u200db.example/", "invalid international domain name"},
  };
  for (const auto& c : cases) {
    auto url = webview_url_from_string(c.text);
    ASSERT_FALSE(url.ok()) << c.text;
    EXPECT_EQ(url.error().kind(), Error::Kind::InvalidWebviewUrl);
    EXPECT_EQ(url.error().to_string(), "invalid window url: `" + c.text + "`: " + c.reason);
    EXPECT_EQ(read_error({{"url", c.text}}), "JSON error: " + url.error().to_string());
  }
}

TEST(WindowConfigRead, ThemeAndTitleBarStyleIgnoreCase) {
  EXPECT_EQ(read_ok({{"theme", "DARK"}}).theme, Theme::Dark);
  EXPECT_EQ(read_ok({{"theme", "blue"}}).theme, Theme::Light);
  EXPECT_EQ(read_ok({{"theme", nullptr}}).theme, std::nullopt);
  EXPECT_EQ(read_ok({{"titleBarStyle", "OVERLAY"}}).title_bar_style, TitleBarStyle::Overlay);
  EXPECT_EQ(read_ok({{"title-bar-style", "Transparent"}}).title_bar_style, TitleBarStyle::Transparent);
  EXPECT_EQ(read_ok({{"titleBarStyle", "anything"}}).title_bar_style, TitleBarStyle::Visible);
  EXPECT_EQ(theme_to_json(Theme::Dark), "dark");
  EXPECT_EQ(theme_to_json(Theme::Light), "light");
}

TEST(ColorRead, AcceptedForms) {
  struct Case {
    json value;
    Color color;
  };
  const std::vector<Case> cases = {
      {"#abc", {170, 187, 204, 255}},
      {"ff000080", {255, 0, 0, 128}},
      {"  #FFFFFF\n", {255, 255, 255, 255}},
      {"#+f+f+f", {15, 15, 15, 255}},
      {json::array({1, 2, 3}), {1, 2, 3, 255}},
      {json::array({1, 2, 3, 4}), {1, 2, 3, 4}},
      {{{"red", 1}, {"green", 2}, {"blue", 3}, {"alpha", 4}, {"other", "ignored"}}, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    auto color = color_from_json(c.value);
    ASSERT_TRUE(color.ok()) << c.value.dump() << ": " << color.error().to_string();
    EXPECT_EQ(*color, c.color) << c.value.dump();
  }
  EXPECT_EQ(read_ok({{"background-color", "#abc"}}).background_color, (Color{170, 187, 204, 255}));
}

TEST(ColorRead, RejectedForms) {
  const std::string length =
      "JSON error: Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or #ffffffff";
  const std::string untagged = "JSON error: data did not match any variant of untagged enum InnerColor";
  struct Case {
    json value;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"#abcd", length},
      {"", length},
      {"#", length},
      {json::array({1, 2}), untagged},
      {json::array({1, 2, 300}), untagged},
      {json::array({1, 2, 3, -4}), untagged},
      {json::array({1, 2, 3, 4, 5}), untagged},
      {{{"red", 1}, {"green", 2}, {"blue", 3}}, untagged},
      {true, untagged},
      {12, untagged},
  };
  for (const auto& c : cases) {
    auto color = color_from_json(c.value);
    ASSERT_FALSE(color.ok()) << c.value.dump();
    EXPECT_EQ(color.error().to_string(), c.text) << c.value.dump();
  }
  // A bad digit is a number error, not a length error.
  for (const json value : {"#ggg", "#12345z", "++ffff"}) {
    auto color = color_from_json(value);
    ASSERT_FALSE(color.ok()) << value.dump();
    EXPECT_NE(color.error().to_string(), length);
    EXPECT_NE(color.error().to_string().find(value.get<std::string>()), std::string::npos);
  }
}

TEST(WindowConfigRead, PreventOverflowForms) {
  EXPECT_EQ(read_ok({{"preventOverflow", true}}).prevent_overflow,
            (PreventOverflowConfig{PreventOverflowConfig::Enable{true}}));
  EXPECT_EQ(read_ok({{"prevent-overflow", {{"width", 10}, {"height", 20}}}}).prevent_overflow,
            (PreventOverflowConfig{PreventOverflowMargin{10, 20}}));
  EXPECT_FALSE(read_ok({{"preventOverflow", nullptr}}).prevent_overflow.has_value());

  const std::string extra = read_error({{"preventOverflow", {{"width", 10}, {"height", 20}, {"depth", 1}}}});
  EXPECT_NE(extra.find("unknown field `depth`"), std::string::npos) << extra;
  const std::string untagged = "JSON error: data did not match any variant of untagged enum PreventOverflowConfig";
  for (const json& value : {json("yes"), json(1), json{{"width", 10}}, json{{"width", -1}, {"height", 2}}}) {
    EXPECT_EQ(read_error({{"preventOverflow", value}}), untagged) << value.dump();
  }
}

TEST(WindowConfigRead, DataStoreIdentifier) {
  json id = json::array();
  for (int i = 0; i < 16; ++i) id.push_back(i * 17);
  auto config = read_ok({{"dataStoreIdentifier", id}});
  ASSERT_TRUE(config.data_store_identifier.has_value());
  EXPECT_EQ((*config.data_store_identifier)[15], 255);

  json too_short = id;
  too_short.erase(too_short.begin());
  json too_big = id;
  too_big[3] = 256;
  for (const json& value : {too_short, too_big, json("0123456789abcdef")}) {
    read_error({{"data-store-identifier", value}});
  }
}

TEST(WindowConfigRead, UnknownVariantListsAcceptedNames) {
  EXPECT_EQ(read_error({{"scrollBarStyle", "fancy"}}),
            "JSON error: unknown variant `fancy`, expected one of `default`, `fluentOverlay`");
  EXPECT_EQ(read_error({{"backgroundThrottling", "Suspend"}}),
            "JSON error: unknown variant `Suspend`, expected one of `disabled`, `suspend`, `throttle`");
  const std::string effect = read_error({{"windowEffects", {{"effects", {"mica", "glass"}}}}});
  EXPECT_NE(effect.find("unknown variant `glass`, expected one of `appearanceBased`, `light`"), std::string::npos);
  EXPECT_NE(effect.find("`blur`, `acrylic`"), std::string::npos);
  EXPECT_EQ(read_ok({{"scroll-bar-style", "fluentOverlay"}}).scroll_bar_style, ScrollBarStyle::FluentOverlay);
  EXPECT_EQ(read_ok({{"backgroundThrottling", "throttle"}}).background_throttling,
            BackgroundThrottlingPolicy::Throttle);
}

TEST(WindowConfigRead, WindowEffects) {
  const json full = {{"effects", {"mica", "acrylic"}},
                     {"state", "followsWindowActiveState"},
                     {"radius", 4.5},
                     {"color", "#000"},
                     {"interactive", true}};
  const WindowEffectsConfig expected{{WindowEffect::Mica, WindowEffect::Acrylic},
                                     WindowEffectState::FollowsWindowActiveState,
                                     4.5,
                                     Color{0, 0, 0, 255},
                                     true};
  EXPECT_EQ(read_ok({{"windowEffects", full}}).window_effects, expected);
  EXPECT_EQ(window_effects_config_from_json(json::array({{"mica", "acrylic"}, "followsWindowActiveState", 4.5,
                                                         "#000", true}))
                .value(),
            expected);

  const auto minimal = read_ok({{"window-effects", {{"effects", json::array()}}}}).window_effects;
  ASSERT_TRUE(minimal.has_value());
  EXPECT_EQ(*minimal, WindowEffectsConfig{});

  EXPECT_NE(read_error({{"windowEffects", {{"effects", json::array()}, {"blurRadius", 1}}}})
                .find("unknown field `blurRadius`"),
            std::string::npos);
  EXPECT_NE(read_error({{"windowEffects", {{"state", "active"}}}}).find("missing field `effects`"), std::string::npos);
}

TEST(WindowConfigRead, TrafficLightPositionAndProxyUrl) {
  EXPECT_EQ(read_ok({{"trafficLightPosition", {{"x", 1}, {"y", 2.5}}}}).traffic_light_position,
            (LogicalPosition{1, 2.5}));
  EXPECT_EQ(logical_position_from_json(json::array({3, 4})).value(), (LogicalPosition{3, 4}));
  auto short_array = logical_position_from_json(json::array({3}));
  ASSERT_FALSE(short_array.ok());
  EXPECT_NE(short_array.error().to_string().find("struct LogicalPosition with 2 elements"), std::string::npos);
  read_error({{"traffic-light-position", {{"x", 1}}}});

  EXPECT_EQ(read_ok({{"proxyUrl", "http://proxy.local:3128"}}).proxy_url, "http://proxy.local:3128");
  read_error({{"proxy-url", "not a url"}});
}

}  // namespace
}  // namespace corvel
