// From capabilities to the runtime authority's tables, against the core manifests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/config/window_config.h"
#include "engine/ipc/core_manifests.h"
#include "tools/context/access_resolution.h"
#include "tools/context/cpp_writer.h"

namespace corvel::context {
namespace {

// Leaves the other two members of Located empty, since the tests below never look at them.
Located at(std::string value) { return {std::move(value), {}, ""}; }

// Keeps the order of the values. That matters for permissions, because permission_scopes is
// matched to them by position. The strings are moved out of the by-value parameter, so the
// caller's list is untouched unless it was moved in.
std::vector<Located> all_at(std::vector<std::string> values) {
  std::vector<Located> out;
  for (auto& value : values) out.push_back(at(std::move(value)));
  return out;
}

// Sets only the members that nearly all the tests need. Webviews, remote URLs, platforms, local
// and permission scopes keep their defaults, and a test that needs one assigns it on the returned
// object.
Capability capability(std::string identifier, std::vector<std::string> permissions, std::vector<std::string> windows) {
  Capability out;
  // Has to come before the next line, which moves the identifier away.
  out.file = identifier + ".json";
  out.identifier = at(std::move(identifier));
  out.permissions = all_at(std::move(permissions));
  out.windows = all_at(std::move(windows));
  return out;
}

// Gives the keys in the table's own iteration order and drops the entries. The tests compare the
// result with an exact list, so a command granted by accident fails them just as a missing one
// does.
std::vector<std::string> commands(const CommandTable& table) {
  std::vector<std::string> out;
  for (const auto& [command, entries] : table) out.push_back(command);
  return out;
}

// GoogleTest builds a new fixture for each test, so the diagnostics start empty and a test can
// check their exact number. Several resolve() calls within one test would add to the same
// diagnostics.
class Resolution : public ::testing::Test {
 protected:
  // Runs the resolver on the fixture's catalogue with two known window labels. Problems go to
  // diagnostics_ rather than into the result, so a test has to look at both.
  ResolvedTables resolve(std::vector<Capability> capabilities, std::vector<std::string> references = {}) {
    AccessInput input;
    input.catalogue = &catalogue_;
    input.capabilities = std::move(capabilities);
    // An empty reference list means that the configuration lists nothing, and then the
    // capabilities passed in are all in force. A configuration that lists something but refers to
    // no file cannot be expressed here; the test for inline capabilities builds its input by hand
    // for that reason.
    input.listed = !references.empty();
    input.references = all_at(std::move(references));
    input.config_file = "app.json";
    input.window_labels = {"main", "side"};
    return resolve_access_tables(input, diagnostics_);
  }

  // resolve() takes the address of this member at the time of the call, so a derived fixture may
  // assign another catalogue in its constructor.
  PermissionCatalogue catalogue_{core_manifests()};
  Diagnostics diagnostics_;
};

// The set is expanded down to single commands. The comparison is exact, so adding a command to
// what core:default reaches in the core manifests needs a matching change here.
TEST_F(Resolution, CoreDefaultGrantsTheEventCommandsOnly) {
  const ResolvedTables tables = resolve({capability("c", {"core:default"}, {"main"})});
  EXPECT_EQ(commands(tables.allowed_commands),
            (std::vector<std::string>{"plugin:event|emit", "plugin:event|emit_to", "plugin:event|listen",
                                      "plugin:event|unlisten"}));
  EXPECT_TRUE(tables.denied_commands.empty());
  EXPECT_FALSE(diagnostics_.has_errors());
}

// One capability with a local context and two remote URLs gives three entries for the allowed
// command: the local one first, then one for each URL in the order written. The denied permission
// goes to a table of its own and leaves no allowed entry.
TEST_F(Resolution, EntriesCarryEveryContextWithTheLabels) {
  Capability open = capability("open", {"core:window:allow-set-title", "core:window:deny-close"}, {"main"});
  open.webviews = all_at({"side*"});
  open.remote_urls = all_at({"https://*.example.com/*", "http://127.0.0.1:*/*"});
  const ResolvedTables tables = resolve({open});
  ASSERT_EQ(commands(tables.allowed_commands), std::vector<std::string>{"plugin:window|set_title"});
  const auto& entries = tables.allowed_commands.at("plugin:window|set_title");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].context.is_local());
  EXPECT_EQ(entries[1].context.remote_url()->source, "https://*.example.com/*");
  EXPECT_EQ(entries[2].context.remote_url()->source, "http://127.0.0.1:*/*");
  // The label patterns are repeated on the remote entries unchanged. The `*` in `side*` is kept as
  // text and only matched when a call is checked.
  EXPECT_EQ(entries[1].windows, std::vector<std::string>{"main"});
  EXPECT_EQ(entries[1].webviews, std::vector<std::string>{"side*"});
  EXPECT_EQ(commands(tables.denied_commands), std::vector<std::string>{"plugin:window|close"});

  // The authority built from them decides as the capability says.
  const RuntimeAuthority authority(core_manifests(), tables);
  EXPECT_TRUE(authority.resolve_access("plugin:window|set_title", "main", "main", Origin::local()));
  // The window `other` does not match `main`, but the webview `side-1` matches `side*`. One
  // matching label is enough, provided the origin fits the entry too.
  EXPECT_TRUE(authority.resolve_access("plugin:window|set_title", "other", "side-1",
                                       Origin::remote("https://a.example.com/x")));
  // Both labels match here. The call fails because the origin fits neither URL pattern, and the
  // local entry does not cover a remote origin.
  EXPECT_FALSE(authority.resolve_access("plugin:window|set_title", "main", "main", Origin::remote("https://evil.test/")));
  EXPECT_FALSE(authority.resolve_access("plugin:window|close", "main", "main", Origin::local()));
}

// Both capabilities produce the same entry for listen: local, window `main`, no scope. It is
// stored once, so the size is 1 and not 2. The default set brings in the other three event
// commands, which makes four commands in the table.
TEST_F(Resolution, SameEntryFromTwoCapabilitiesIsKeptOnce) {
  const ResolvedTables tables = resolve({capability("a", {"core:event:allow-listen"}, {"main"}),
                                         capability("b", {"core:event:default"}, {"main"})});
  EXPECT_EQ(tables.allowed_commands.at("plugin:event|listen").size(), 1u);
  EXPECT_EQ(tables.allowed_commands.size(), 4u);
}

// Once the configuration lists capabilities, one that is passed in but not listed is left out.
// That is a warning and not an error, so the build of the tables goes on with `b` alone.
TEST_F(Resolution, OnlyListedCapabilitiesAreInForce) {
  const ResolvedTables tables = resolve({capability("a", {"core:event:allow-listen"}, {"main"}),
                                         capability("b", {"core:window:allow-title"}, {"main"})},
                                        {"b"});
  EXPECT_EQ(commands(tables.allowed_commands), std::vector<std::string>{"plugin:window|title"});
  ASSERT_EQ(diagnostics_.all().size(), 1u);
  EXPECT_EQ(diagnostics_.all()[0].severity, Diagnostic::Severity::Warning);
  EXPECT_NE(diagnostics_.all()[0].message.find("`a` is not in force"), std::string::npos);
}

// A capability counts as inline here by having the configuration as its file and a key inside it.
// With `listed` set and no references, the inline one applies without being named anywhere, while
// the one from its own file stays out.
TEST_F(Resolution, ACapabilityWrittenInTheConfigurationIsInForceAlone) {
  Capability inline_capability = capability("inline", {"core:window:allow-title"}, {"main"});
  inline_capability.file = "app.json";
  inline_capability.key = "app.security.capabilities[0]";
  AccessInput input;
  input.catalogue = &catalogue_;
  input.capabilities = {capability("file", {"core:event:allow-listen"}, {"main"}), inline_capability};
  input.listed = true;
  input.config_file = "app.json";
  input.window_labels = {"main"};
  const ResolvedTables tables = resolve_access_tables(input, diagnostics_);
  EXPECT_EQ(commands(tables.allowed_commands), std::vector<std::string>{"plugin:window|title"});
}

// The test expects to run on a system other than macOS. A capability for another platform is
// skipped without an error; a warning would still pass.
TEST_F(Resolution, CapabilityForOtherSystemsOnlyGrantsNothingHere) {
  Capability mac = capability("mac", {"core:window:allow-title"}, {"main"});
  mac.platforms = std::vector<std::string>{"macOS"};
  EXPECT_TRUE(resolve({mac}).allowed_commands.empty());
  EXPECT_FALSE(diagnostics_.has_errors());
}

// Three ways to end up with no entry: a set that yields no command, a capability with neither
// windows nor webviews, and one that is not local and has no remote URL. Each gives one warning of
// its own, hence the count of three.
TEST_F(Resolution, GrantingNothingIsAWarning) {
  Capability no_pages = capability("no-pages", {"core:window:allow-title"}, {"main"});
  no_pages.local = false;
  const ResolvedTables tables = resolve({capability("empty", {"core:app:default"}, {"main"}),
                                         capability("no-windows", {"core:window:allow-title"}, {}), no_pages});
  EXPECT_TRUE(tables.allowed_commands.empty());
  ASSERT_EQ(diagnostics_.all().size(), 3u);
  for (const Diagnostic& diagnostic : diagnostics_.all()) {
    EXPECT_EQ(diagnostic.severity, Diagnostic::Severity::Warning);
    EXPECT_NE(diagnostic.message.find("grants nothing"), std::string::npos);
  }
}

// The catalogue accepts broken sets when it is built, and the fault shows only on expand().
// `demo:a` leads to `b` and back to `a`, so expansion has to notice the repeat instead of
// recursing without end. Members without a prefix are looked up in the same plugin, while
// `core:window:allow-nothing` names another one.
TEST(PermissionSets, CirclesAndUnknownMembersAreReported) {
  auto manifests = core_manifests();
  Manifest plugin;
  plugin.permission_sets["a"] = {"a", "", {"b"}};
  plugin.permission_sets["b"] = {"b", "", {"a"}};
  plugin.permission_sets["c"] = {"c", "", {"core:window:allow-nothing"}};
  manifests["demo"] = plugin;
  const PermissionCatalogue catalogue(manifests);
  std::string problem;
  EXPECT_FALSE(catalogue.expand("demo:a", problem));
  EXPECT_NE(problem.find("circle"), std::string::npos) << problem;
  EXPECT_FALSE(catalogue.expand("demo:c", problem));
  EXPECT_NE(problem.find("unknown permission `core:window:allow-nothing`"), std::string::npos) << problem;
}

// A window option the writer does not know would be dropped from the compiled context.
TEST(WindowWriter, CoversEveryWindowOption) {
  std::vector<std::string> canonical;
  for (std::string_view form : window_config_key_forms()) {
    const std::string key(*window_config_canonical_key(form));
    // Several forms may share one canonical key, so repeats are dropped. A vector with a search is
    // used rather than a set because the order of first appearance counts in the comparison below.
    if (std::find(canonical.begin(), canonical.end(), key) == canonical.end()) canonical.push_back(key);
  }
  EXPECT_EQ(cpp_window_keys(), canonical);
}

// The assignments follow the writer's order and not the JSON's: prevent_overflow comes before
// theme although the input has them the other way round. In `#abc` each digit is doubled, giving
// aa, bb, cc, or 170, 187, 204, and the missing alpha becomes 255.
TEST(WindowWriter, WritesOnlyWhatDiffersFromTheDefaults) {
  auto window = window_config_from_json(nlohmann::json::parse(
      R"({"label": "side", "width": 100, "theme": "dark", "backgroundColor": "#abc", "preventOverflow": {"width": 1, "height": 2}})"));
  ASSERT_TRUE(window);
  EXPECT_EQ(cpp_window_assignments(*window, "w"),
            "w.label = std::string(\"side\");\n"
            "w.width = 100.0;\n"
            "w.prevent_overflow = corvel::PreventOverflowConfig{corvel::PreventOverflowMargin{1u, 2u}};\n"
            "w.theme = corvel::Theme::Dark;\n"
            "w.background_color = corvel::Color{170, 187, 204, 255};\n");
}

TEST(CppText, StringsAndJsonAreWrittenAsLiterals) {
  // Bytes outside plain text become three-digit octal escapes: newline is 012, and the two UTF-8
  // bytes c3 a9 are 303 251. An octal escape ends after three digits, so a digit that follows
  // cannot be read into it as with a hex escape. The question mark is escaped too, which rules out
  // trigraphs.
  EXPECT_EQ(cpp_string("a\"b\\c\n\xc3\xa9?"), "\"a\\\"b\\\\c\\012\\303\\251\\077\"");
  // The smallest value is written through the macro, because C++ reads a minus sign and a number
  // apart and 9223372036854775808 does not fit int64_t.
  EXPECT_EQ(cpp_json(nlohmann::json(INT64_MIN)), "nlohmann::json(int64_t{INT64_MIN})");
  // The number types of the JSON library survive the trip: 1 is parsed as unsigned, -2 as signed
  // and 0.5 as floating point, and each is written with its own type.
  EXPECT_EQ(cpp_json(nlohmann::json::parse(R"({"k": [1, -2, "x", null, true, 0.5]})")),
            "nlohmann::json::object({{\"k\", nlohmann::json::array({nlohmann::json(uint64_t{1u}), "
            "nlohmann::json(int64_t{-2}), nlohmann::json(std::string(\"x\")), nlohmann::json(nullptr), "
            "nlohmann::json(true), nlohmann::json(0.5), })}, })");
}

}  // namespace
}  // namespace corvel::context

namespace corvel::context {
namespace {

AclValue path_value(const std::string& path) { return AclValue::from_json({{"path", path}}).value(); }

// Adds a plugin with two permissions to the core manifests. Only allow-open has a scope of its
// own, so a test can tell whether a scope leaks to the command of the other.
std::map<std::string, Manifest> with_files_plugin() {
  Manifest files;
  Permission open;
  open.identifier = "allow-open";
  open.commands_allow = {"open"};
  open.scope_allow = std::vector<AclValue>{path_value("$HOME/shared/**")};
  Permission list;
  list.identifier = "allow-list";
  list.commands_allow = {"list"};
  files.permissions = {{"allow-open", open}, {"allow-list", list}};
  auto manifests = core_manifests();
  manifests.emplace("files", files);
  return manifests;
}

class ScopedResolution : public Resolution {
 protected:
  // The base class has already built the core catalogue by now; this replaces it before a test
  // body calls resolve().
  ScopedResolution() { catalogue_ = PermissionCatalogue(with_files_plugin()); }
};

TEST_F(ScopedResolution, ScopesOfAPermissionAndOfItsEntryTravelWithItsCommandsOnly) {
  Capability scoped = capability("scoped", {"files:allow-open", "files:allow-list"}, {"main"});
  // One item for each permission, by position: the first holds the allowed and denied paths for
  // files:allow-open, the second is empty for files:allow-list.
  scoped.permission_scopes = {{{path_value("$HOME/docs/**")}, {path_value("$HOME/docs/private/**")}}, {}};
  Capability same = capability("same", {"files:allow-open"}, {"side"});
  same.permission_scopes = scoped.permission_scopes;
  const ResolvedTables tables = resolve({scoped, same});
  ASSERT_FALSE(diagnostics_.has_errors());

  const auto& open = tables.allowed_commands.at("plugin:files|open");
  // The entries stay apart because their windows differ, `main` and `side`, although their scopes
  // are equal.
  ASSERT_EQ(open.size(), 2u);
  ASSERT_TRUE(open[0].scope_id);
  EXPECT_EQ(open[0].scope_id, open[1].scope_id);  // equal scopes share one id
  ASSERT_EQ(tables.command_scopes.size(), 1u);
  const ResolvedScope& scope = tables.command_scopes.at(*open[0].scope_id);
  // The permission's own scope comes first and the one written in the capability follows. The
  // denied path comes from the capability alone.
  EXPECT_EQ(scope.allow, (std::vector<AclValue>{path_value("$HOME/shared/**"), path_value("$HOME/docs/**")}));
  EXPECT_EQ(scope.deny, std::vector<AclValue>{path_value("$HOME/docs/private/**")});
  // A command without a scope has no id at all, rather than the id of an empty scope.
  EXPECT_FALSE(tables.allowed_commands.at("plugin:files|list").at(0).scope_id);

  GeneratedContext generated;
  generated.name_space = "demo";
  generated.tables = tables;
  generated.assets_function = "demo::embedded_assets";
  const std::string source = write_context_source(generated);
  // The first scope gets the id 1, which shows both in the entry and as the key in the scope table
  // of the written source. Only the text is searched here; the source is not compiled.
  EXPECT_NE(source.find("std::optional<uint64_t>(1u)"), std::string::npos);
  EXPECT_NE(source.find("tables.command_scopes[1u] = corvel::ResolvedScope{acl_values("), std::string::npos);
  EXPECT_NE(source.find("$HOME/docs/private/**"), std::string::npos);

  // The authority admits the call with the entry's scope.
  RuntimeAuthority authority(with_files_plugin(), tables);
  const auto admitted = authority.resolve_access("plugin:files|open", "main", "main", Origin::local());
  ASSERT_TRUE(admitted);
  ASSERT_TRUE(admitted->at(0).scope_id);
  // The id found on the admitted entry is the key to the scope. Its two allowed values are the
  // shared path from the permission and the docs path from the capability.
  const auto decoded = authority.scope_manager().decoded_command_scope<nlohmann::json>(*admitted->at(0).scope_id);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded.value()->allow.size(), 2u);
}

}  // namespace
}  // namespace corvel::context
