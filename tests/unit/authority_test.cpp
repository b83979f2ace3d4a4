/*
 * Checks command access control from table lookup down to scope decoding. Allow and deny tables
 * are built by hand, handed to a RuntimeAuthority, and resolve_access is asked about a command, a
 * window label, a webview label and a caller origin. It answers with the allow entries that admit
 * the call, or with no value when the call is refused. The remaining tests pin the built-in
 * manifests those command names come from, the typed decoding of scopes by ScopeManager, and the
 * JSON conversion of AclValue.
 */
#include "engine/ipc/authority.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/ipc/core_manifests.h"

namespace corvel {
namespace {

// The query matters: a pattern that ends in /sign-in is expected to accept this URL although
// ?next=%2F follows the path.
const char* const kPage = "https://auth.example.com/sign-in?next=%2F";

ExecutionContext remote(const char* pattern) {
  auto parsed = RemoteUrlPattern::parse(pattern);
  // The streamed text is evaluated only when the check fails, so error() is not called on a
  // successful parse.
  EXPECT_TRUE(parsed.ok()) << parsed.error().to_string();
  return ExecutionContext::remote(std::move(*parsed));
}

// The braces fill ResolvedCommand by position. Windows and webviews have the same type, so
// swapping them would still compile and quietly change what a test means.
ResolvedCommand entry(ExecutionContext context, std::vector<std::string> windows,
                      std::vector<std::string> webviews = {}, std::optional<uint64_t> scope = std::nullopt) {
  return ResolvedCommand{std::move(context), std::move(windows), std::move(webviews), scope};
}

// Only the two command tables vary between tests; the manifests are the built-in ones, and every
// other field of ResolvedTables keeps its default.
RuntimeAuthority authority(CommandTable allowed, CommandTable denied = {}) {
  ResolvedTables tables;
  tables.allowed_commands = std::move(allowed);
  tables.denied_commands = std::move(denied);
  return RuntimeAuthority(core_manifests(), std::move(tables));
}

// Gives the name used between "plugin:" and "|" in a command: "core:window" loses its
// five-character prefix and becomes "window", while "log" and the bare "core", which has no colon,
// stay as they are.
std::string plugin_name(const std::string& manifest_key) {
  return manifest_key.starts_with("core:") ? manifest_key.substr(5) : manifest_key;
}

TEST(RuntimeAuthority, EmptyTablesRefuseEveryPluginCommandFromAnyOrigin) {
  const RuntimeAuthority empty(core_manifests(), ResolvedTables{});
  EXPECT_FALSE(empty.has_app_manifest());
  size_t checked = 0;
  for (const auto& [key, manifest] : empty.manifests()) {
    for (const auto& [id, permission] : manifest.permissions) {
      // Only commands_allow is walked, so a permission that lists nothing but denied commands adds
      // nothing to the count.
      for (const std::string& command : permission.commands_allow) {
        // For key "core:window" and command "set_title" this builds "plugin:window|set_title".
        const std::string name = "plugin:" + plugin_name(key) + "|" + command;
        EXPECT_FALSE(empty.resolve_access(name, "main", "main", Origin::local())) << name;
        EXPECT_FALSE(empty.resolve_access(name, "main", "main", Origin::remote(kPage))) << name;
        ++checked;
      }
    }
  }
  // Guards against a hollow pass: with no manifests or no permissions the loops above would check
  // nothing and still succeed.
  EXPECT_GT(checked, 150u);
  // These two names are spelled out, so they do not depend on plugin_name or on what the manifests
  // contain.
  EXPECT_FALSE(empty.resolve_access("plugin:window|start_dragging", "main", "main", Origin::remote(kPage)));
  EXPECT_FALSE(empty.resolve_access("plugin:event|listen", "main", "main", Origin::local()));
}

TEST(RuntimeAuthority, DenyForAnAcceptingRemotePatternWinsOverAnExactAllow) {
  const char* command = "plugin:window|set_title";
  CommandTable allowed;
  allowed[command].push_back(entry(remote("https://auth.example.com/*"), {"main"}, {"main"}));
  CommandTable denied;
  // The window pattern "elsewhere" does not match the calling window "main", yet the refusal below
  // is expected: the accepting URL pattern alone puts the deny into effect.
  denied[command].push_back(entry(remote("https://*.example.com/sign-in"), {"elsewhere"}));
  const RuntimeAuthority acl = authority(std::move(allowed), std::move(denied));

  EXPECT_FALSE(acl.resolve_access(command, "main", "main", Origin::remote(kPage)));
  // A page the deny pattern does not accept is left to the allow entry.
  EXPECT_TRUE(acl.resolve_access(command, "main", "main", Origin::remote("https://auth.example.com/home")));
}

TEST(RuntimeAuthority, DenyEntriesMatchByOriginOnly) {
  const char* command = "plugin:app|version";
  CommandTable allowed;
  allowed[command].push_back(entry(ExecutionContext::local(), {"*"}));
  allowed[command].push_back(entry(remote("https://auth.example.com/*"), {"*"}));
  CommandTable denied;
  denied[command].push_back(entry(ExecutionContext::local(), {}, {}));  // no labels at all
  // The reverse case: the label matches the caller, but the host does not, so this deny must leave
  // calls from kPage alone.
  denied[command].push_back(entry(remote("https://other.example.com/*"), {"main"}));
  const RuntimeAuthority acl = authority(std::move(allowed), std::move(denied));

  EXPECT_FALSE(acl.resolve_access(command, "main", "main", Origin::local()));
  auto admitted = acl.resolve_access(command, "main", "main", Origin::remote(kPage));
  ASSERT_TRUE(admitted.has_value());
  // Both allow entries have the window pattern "*", but the local one must not be listed for a
  // remote caller, which leaves one.
  ASSERT_EQ(admitted->size(), 1u);
  EXPECT_EQ(admitted->front().context.remote_url()->source, "https://auth.example.com/*");
}

TEST(RuntimeAuthority, WindowPatternsAloneAdmitEveryWebviewOfThatWindow) {
  const char* command = "plugin:event|listen";
  CommandTable allowed;
  allowed[command].push_back(entry(ExecutionContext::local(), {"main"}));
  const RuntimeAuthority acl = authority(std::move(allowed));

  // The entry has no webview patterns, so the webview label plays no part once the window label
  // matches.
  for (const char* webview : {"main", "sidebar", "panel/left"}) {
    EXPECT_TRUE(acl.resolve_access(command, "main", webview, Origin::local())) << webview;
  }
  // The webview is called "main" here, but a window pattern is compared with the window label
  // only, and "settings" does not match.
  EXPECT_FALSE(acl.resolve_access(command, "settings", "main", Origin::local()));
  EXPECT_FALSE(acl.resolve_access("plugin:event|unlisten", "main", "main", Origin::local()));
}

TEST(RuntimeAuthority, LocalEntriesNeverAdmitRemoteCallsNorRemoteEntriesLocalOnes) {
  CommandTable allowed;
  allowed["plugin:path|join"].push_back(entry(ExecutionContext::local(), {"*"}, {"*"}));
  // The broadest https pattern with "*" for both labels, so the refusal of the local call below
  // can only come from its origin.
  allowed["plugin:path|dirname"].push_back(entry(remote("https://*"), {"*"}, {"*"}));
  const RuntimeAuthority acl = authority(std::move(allowed));

  EXPECT_TRUE(acl.resolve_access("plugin:path|join", "main", "main", Origin::local()));
  EXPECT_FALSE(acl.resolve_access("plugin:path|join", "main", "main", Origin::remote(kPage)));
  EXPECT_TRUE(acl.resolve_access("plugin:path|dirname", "main", "main", Origin::remote(kPage)));
  EXPECT_FALSE(acl.resolve_access("plugin:path|dirname", "main", "main", Origin::local()));
  // A caller URL that does not parse is accepted by no pattern.
  EXPECT_FALSE(acl.resolve_access("plugin:path|dirname", "main", "main", Origin::remote("not a url")));
}

TEST(RuntimeAuthority, LabelGlobs) {
  // One allow entry's patterns, the two labels of the caller, and whether the entry should admit
  // it. A match on either the webview or the window is enough.
  struct Case {
    std::vector<std::string> windows;
    std::vector<std::string> webviews;
    const char* window;
    const char* webview;
    bool admitted;
  };
  const Case cases[] = {
      {{"*"}, {}, "tools/left", "x", true},  // "*" also matches "/"
      {{"tools*"}, {}, "tools/left/deep", "x", true},
      {{"win-?"}, {}, "win-7", "x", true},
      {{"win-?"}, {}, "win-17", "x", false},
      {{"win-[0-9]"}, {}, "win-3", "x", true},
      {{"win-[0-9]"}, {}, "win-a", "x", false},
      {{"main"}, {}, "Main", "x", false},                 // case-sensitive
      {{"main"}, {}, "main-2", "x", false},               // whole label
      {{"other"}, {"panel-*"}, "main", "panel-1", true},  // webview patterns first
      {{"main"}, {"panel-*"}, "main", "sidebar", true},   // then window patterns
      {{"other"}, {"panel-*"}, "main", "sidebar", false},
      {{}, {}, "main", "main", false},  // no patterns, no label
  };
  for (const Case& c : cases) {
    // Every row gets a fresh table with a single entry, so a result cannot come from another row's
    // patterns.
    CommandTable allowed;
    allowed["plugin:webview|print"].push_back(entry(ExecutionContext::local(), c.windows, c.webviews));
    const RuntimeAuthority acl = authority(std::move(allowed));
    EXPECT_EQ(acl.resolve_access("plugin:webview|print", c.window, c.webview, Origin::local()).has_value(), c.admitted)
        << c.window << " / " << c.webview;
  }
}

TEST(RuntimeAuthority, AdmittingEntriesTravelWithTheirScopeIdsInStoredOrder) {
  const char* command = "plugin:menu|new";
  CommandTable allowed;
  allowed[command].push_back(entry(ExecutionContext::local(), {"main"}, {}, 7));
  allowed[command].push_back(entry(ExecutionContext::local(), {"settings"}, {}, 8));
  allowed[command].push_back(entry(ExecutionContext::local(), {"*"}, {}, std::nullopt));
  // This entry has no window patterns at all and is admitted through its webview pattern.
  allowed[command].push_back(entry(ExecutionContext::local(), {}, {"main"}, 3));
  const RuntimeAuthority acl = authority(std::move(allowed));

  auto admitted = acl.resolve_access(command, "main", "main", Origin::local());
  ASSERT_TRUE(admitted.has_value());
  std::vector<std::optional<uint64_t>> ids;
  for (const ResolvedCommand& e : *admitted) ids.push_back(e.scope_id);
  // Id 8 drops out because its entry is for "settings". The comparison is ordered, so 7, none, 3
  // also shows that the ids are not sorted and that an entry without a scope keeps its place.
  EXPECT_EQ(ids, (std::vector<std::optional<uint64_t>>{7, std::nullopt, 3}));
}

TEST(CoreManifests, CatalogueOfTheBuiltInSets) {
  const auto manifests = core_manifests();
  std::set<std::string> keys;
  for (const auto& [key, manifest] : manifests) {
    keys.insert(key);
    // Must be an ASSERT, since the next lines dereference the optional.
    ASSERT_TRUE(manifest.default_permission.has_value()) << key;
    EXPECT_EQ(manifest.default_permission->identifier, "default");
    EXPECT_FALSE(manifest.default_permission->description.empty());
  }
  // The whole set is compared, so adding or removing a built-in manifest means changing this list
  // too.
  EXPECT_EQ(keys, (std::set<std::string>{"core", "core:app", "core:event", "core:image", "core:menu", "core:path",
                                         "core:resources", "core:tray", "core:webview", "core:window", "log"}));

  const Manifest& window = manifests.at("core:window");
  // Permission identifiers use hyphens where command names use underscores: "allow-set-title"
  // allows "set_title".
  const Permission& allow = window.permissions.at("allow-set-title");
  EXPECT_EQ(allow.commands_allow, std::vector<std::string>{"set_title"});
  EXPECT_TRUE(allow.commands_deny.empty());
  const Permission& deny = window.permissions.at("deny-internal-toggle-maximize");
  EXPECT_EQ(deny.commands_deny, std::vector<std::string>{"internal_toggle_maximize"});
  EXPECT_TRUE(window.permissions.contains("allow-set-overlay-icon"));
  EXPECT_TRUE(manifests.at("core:app").permissions.contains("allow-register-listener"));
  EXPECT_TRUE(manifests.at("core:webview").permissions.contains("deny-internal-toggle-devtools"));
  EXPECT_TRUE(manifests.at("core:menu").permissions.contains("allow-set-as-help-menu-for-nsapp"));
  // These two sets have no individual permissions, though the loop above still requires a default
  // permission of them.
  EXPECT_TRUE(manifests.at("core:tray").permissions.empty());
  EXPECT_TRUE(manifests.at("core").permissions.empty());

  // Vectors compare in order, so reordering the defaults fails here as well. "log" is not among
  // them, so "core:default" does not bring it in.
  EXPECT_EQ(manifests.at("core").default_permission->permissions,
            (std::vector<std::string>{"core:path:default", "core:event:default", "core:window:default",
                                      "core:webview:default", "core:app:default", "core:image:default",
                                      "core:resources:default", "core:menu:default", "core:tray:default"}));
  EXPECT_EQ(manifests.at("core:event").default_permission->permissions,
            (std::vector<std::string>{"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}));
  // Four commands with one allow and one deny permission each make eight, just as the single log
  // command makes two below.
  EXPECT_EQ(manifests.at("core:event").permissions.size(), 8u);
  const Manifest& log = manifests.at("log");
  EXPECT_EQ(log.permissions.size(), 2u);
  EXPECT_EQ(log.permissions.at("allow-log").commands_allow, std::vector<std::string>{"log"});
  EXPECT_EQ(log.permissions.at("deny-log").commands_deny, std::vector<std::string>{"log"});
  EXPECT_EQ(log.default_permission->permissions, std::vector<std::string>{"allow-log"});
}

struct PathScope {
  std::string path;
};
// nlohmann::json finds this overload through the namespace of PathScope, so the two must stay
// together. at() throws when "path" is missing, which is what makes scope 2 below undecodable.
void from_json(const nlohmann::json& json, PathScope& scope) { json.at("path").get_to(scope.path); }

TEST(ScopeManager, DecodesEachScopeOncePerTypeAndReportsBadValues) {
  auto value = [](const char* json) { return *AclValue::from_json(nlohmann::json::parse(json)); };
  std::map<uint64_t, ResolvedScope> command_scopes;
  command_scopes[1] = ResolvedScope{{value(R"({"path":"$APP/*"})")}, {value(R"({"path":"$APP/secret"})")}};
  command_scopes[2] = ResolvedScope{{value(R"({"other":true})")}, {}};
  // The transparent comparator std::less<> lets the map be searched with a string_view or literal
  // without building a std::string key.
  std::map<std::string, ResolvedScope, std::less<>> global_scopes;
  global_scopes["fs"] = ResolvedScope{{value(R"({"path":"$HOME"})")}, {}};
  const ScopeManager scopes(std::move(command_scopes), std::move(global_scopes));

  auto first = scopes.decoded_command_scope<PathScope>(1);
  ASSERT_TRUE(first.ok()) << first.error().to_string();
  ASSERT_EQ((*first)->allow.size(), 1u);
  EXPECT_EQ((*first)->allow[0]->path, "$APP/*");
  EXPECT_EQ((*first)->deny[0]->path, "$APP/secret");
  auto again = scopes.decoded_command_scope<PathScope>(1);
  ASSERT_TRUE(again.ok());
  // Equal pointers, not just equal contents: the second request must return the object decoded by
  // the first.
  EXPECT_EQ(first->get(), again->get());

  auto bad = scopes.decoded_command_scope<PathScope>(2);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind(), Error::Kind::CannotDeserializeScope);
  // An unknown command scope id is an error, whereas a plugin key without a global scope, such as
  // "http" below, succeeds with an empty allow list.
  EXPECT_FALSE(scopes.decoded_command_scope<PathScope>(9).ok());

  auto global = scopes.decoded_global_scope<PathScope>("fs");
  ASSERT_TRUE(global.ok());
  EXPECT_EQ((*global)->allow[0]->path, "$HOME");
  auto none = scopes.decoded_global_scope<PathScope>("http");
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE((*none)->allow.empty());
}

TEST(AclValue, JsonFormsRoundTripAndNullHasNone) {
  // Covers each JSON kind except null, including the largest unsigned 64-bit integer, which does
  // not fit a signed one, and an empty object.
  const auto json = nlohmann::json::parse(R"({"a":[true,-3,18446744073709551615,2.5,"x"],"b":{"c":{}}})");
  auto value = AclValue::from_json(json);
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(value->to_json(), json);
  // The null sits inside an array, so one bad element must fail the whole conversion rather than
  // be skipped.
  auto null = AclValue::from_json(nlohmann::json::parse(R"([1,null])"));
  ASSERT_FALSE(null.ok());
  EXPECT_EQ(null.error().kind(), Error::Kind::CannotDeserializeScope);
}

}  // namespace
}  // namespace corvel
