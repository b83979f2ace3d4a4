// The plugin registry and managed state, with hook-table plugins and a real application manager
// (no runtime: nothing here reaches native code).
#include <gtest/gtest.h>

#include "engine/app_manager.h"
#include "engine/env.h"
#include "engine/ipc/invoke.h"
#include "engine/plugin.h"
#include "engine/window/window.h"
#include "tests/support/recording_webview.h"

namespace {

using namespace corvel;

// The order of the members matters: `app` and `store` are initialised from `manager`, so it has to
// be declared first. `store` refers into the manager and must not be used once that is freed.
class Plugins : public ::testing::Test {
 protected:
  std::shared_ptr<AppManager> manager = std::make_shared<AppManager>(Context{});
  AppHandle app{nullptr, manager};
  PluginStore& store = manager->plugins();

  // What the application does at exit: without it, plugins holding the handle keep the manager.
  void TearDown() override {
    // A test that has already given up its manager leaves an empty handle, and then there is
    // nothing to clean up.
    if (app.manager()) app.cleanup_before_exit();
  }
};

// Hooks run in the order of registration. The manager can be freed only because the cleanup
// empties the store, as plugins may hold the handle that keeps it alive.
TEST_F(Plugins, ExitDropsEveryPluginOnceAndTheManagerIsFreed) {
  std::vector<std::string> dropped;
  for (const char* name : {"path", "event", "window"}) {
    // `name` is captured by value because the hook runs long after the loop variable is gone.
    ASSERT_TRUE(app.plugin(PluginBuilder(name).on_drop([&dropped, name](const AppHandle&) {
      dropped.push_back(name);
    }).build()));
  }
  // Watches the manager without keeping it alive.
  std::weak_ptr<AppManager> weak = manager;
  app.cleanup_before_exit();
  EXPECT_EQ(dropped, (std::vector<std::string>{"path", "event", "window"}));
  EXPECT_TRUE(store.names().empty());
  app.cleanup_before_exit();  // a second exit path finds nothing left to drop
  EXPECT_EQ(dropped.size(), 3u);
  // The fixture has two owners, this pointer and the handle, and both must let go before the weak
  // pointer can expire.
  manager.reset();
  app = AppHandle{nullptr, nullptr};
  EXPECT_TRUE(weak.expired());
}

// `try_build` reports a reserved name as a failed result, so the test can check it without
// registering anything.
TEST_F(Plugins, ReservedNamesAreRefused) {
  EXPECT_FALSE(PluginBuilder("core").try_build());
  EXPECT_FALSE(PluginBuilder("corvel").try_build());
  EXPECT_TRUE(PluginBuilder("window").try_build());
}

// After `window`, `event` and `window` again, the order is `event`, `window`: the replacement does
// not take over the old place. Only the first plugin has a drop hook, so a count of 1 shows that
// it was dropped.
TEST_F(Plugins, RegisteringANameAgainDropsTheFirstAndPutsTheNewOneLast) {
  int dropped = 0;
  ASSERT_TRUE(app.plugin(PluginBuilder("window").on_drop([&](const AppHandle&) { ++dropped; }).build()));
  ASSERT_TRUE(app.plugin(PluginBuilder("event").build()));
  ASSERT_TRUE(app.plugin(PluginBuilder("window").build()));
  EXPECT_EQ(store.names(), (std::vector<std::string>{"event", "window"}));
  EXPECT_EQ(dropped, 1);
}

TEST_F(Plugins, SetupRunsOnceAndOnlyNullConfigurationIsAccepted) {
  int setups = 0;
  // Builds a new plugin for each call, all adding to the same counter.
  auto counting = [&] {
    return PluginBuilder("path")
        .setup([&](const AppHandle&, const PluginApi&) -> PluginResult {
          ++setups;
          return {};
        })
        .build();
  };
  // Registering already runs the setup, so `initialize_all` must pass over this plugin and the
  // count stays at 1.
  ASSERT_TRUE(app.plugin(counting()));
  ASSERT_TRUE(store.initialize_all(app, {}));
  EXPECT_EQ(setups, 1);

  // The configuration is checked before the setup runs: the value 1 is refused and the count does
  // not move.
  auto refused = store.initialize_and_register(counting(), app, {{"path", 1}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(),
            "failed to initialize plugin `path`: Error deserializing 'plugins.path' within your Corvel "
            "configuration: invalid type: number, expected unit");
  EXPECT_EQ(setups, 1);
}

// The error gets the plugin name in front, and the plugin does not stay in the store, so its name
// is not taken by a half-initialised one.
TEST_F(Plugins, AFailingSetupIsReportedWithThePluginName) {
  auto failed = app.plugin(PluginBuilder("menu")
                               .setup([](const AppHandle&, const PluginApi&) -> PluginResult {
                                 return fail(std::string("no menus"));
                               })
                               .build());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().to_string(), "failed to initialize plugin `menu`: no menus");
  EXPECT_TRUE(store.names().empty());
}

TEST_F(Plugins, CommandsGoToTheFirstPluginOfTheNameOrAreAnsweredNotFound) {
  std::vector<std::string> handled;
  ASSERT_TRUE(app.plugin(PluginBuilder("window").invoke_handler([&](Invoke invoke) {
                           handled.push_back(invoke.message.command);
                           invoke.resolver.resolve(nullptr);
                           return true;
                         }).build()));
  Webview webview("main", "main", std::make_shared<testing_support::ScriptRecorder>(), app);
  std::vector<InvokeResponse> answers;
  // Makes an invoke whose resolver appends its answer to `answers`, so replies can be checked in
  // the order they were given.
  auto invoke = [&](std::string command) {
    InvokeResolver resolver(webview, command, 1, 2,
                            [&](const Webview&, const std::string&, InvokeResponse r, uint32_t, uint32_t) {
                              answers.push_back(std::move(r));
                            });
    return Invoke{InvokeMessage{webview, command, nlohmann::json::object()}, resolver, nullptr};
  };
  EXPECT_TRUE(store.extend_api("window", invoke("set_title")));
  // An unknown plugin also returns true: the store has answered the call itself with an error, so
  // the caller has nothing left to do.
  EXPECT_TRUE(store.extend_api("nope", invoke("x")));
  EXPECT_EQ(handled, (std::vector<std::string>{"set_title"}));
  // Asserted before indexing, and it shows one answer for each call.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_TRUE(answers[0].is_ok());
  EXPECT_EQ(answers[1].error().value, "plugin nope not found");
}

// A hook that creates a window runs the window hooks on the same thread; a plugin registered from
// a hook joins after the walk that ran the hook, never during it.
TEST_F(Plugins, HooksMayReachTheStoreAgainAndRegisterPlugins) {
  std::vector<std::string> seen;
  bool reentered = false;
  Window window("main", nullptr, app);
  ASSERT_TRUE(app.plugin(PluginBuilder("outer")
                             .on_window_ready([&](const Window& w) {
                               seen.push_back("outer");
                               // Stops the nested walk from starting another one; without it the
                               // hook would call itself without end.
                               if (reentered) return;
                               reentered = true;
                               // As window creation does: scripts for the webview, then the hooks.
                               seen.push_back(std::to_string(store.initialization_scripts().size()) + " scripts");
                               store.window_created(w);
                               // Registration succeeds at once, although the plugin joins the list
                               // only later, as the next check of the names shows.
                               EXPECT_TRUE(app.plugin(PluginBuilder("late")
                                                          .on_window_ready([&](const Window&) { seen.push_back("late"); })
                                                          .build()));
                               EXPECT_EQ(store.names(), (std::vector<std::string>{"outer", "inner"}));
                             })
                             .build()));
  ASSERT_TRUE(app.plugin(PluginBuilder("inner").js_init_script("1").on_window_ready([&](const Window&) {
                           seen.push_back("inner");
                         }).build()));
  store.window_created(window);
  // The outer walk calls `outer`, which counts the one script that `inner` brings. Its nested walk
  // adds `outer` and `inner`, and then the outer walk goes on to its own `inner`. `late` is
  // missing because it was registered while that walk was still running.
  EXPECT_EQ(seen, (std::vector<std::string>{"outer", "1 scripts", "outer", "inner", "inner"}));
  EXPECT_EQ(store.names(), (std::vector<std::string>{"outer", "inner", "late"}));
  seen.clear();
  // `reentered` is still set, so `outer` only records its name, and `late` now takes part as the
  // last one.
  store.window_created(window);
  EXPECT_EQ(seen, (std::vector<std::string>{"outer", "inner", "late"}));
}

// Values are stored by type, one for each. A second `set` of the same type returns false and
// leaves the first value in place.
TEST(StateManagerTest, TheFirstValueOfATypeIsKept) {
  StateManager state;
  EXPECT_TRUE(state.set(Env{{"first"}, std::nullopt, std::nullopt}));
  EXPECT_FALSE(state.set(Env{{"second"}, std::nullopt, std::nullopt}));
  EXPECT_EQ(state.get<Env>()->args, (std::vector<std::string>{"first"}));
  // `try_get` answers a type that was not set with null, where `get` ends the process. The exit
  // check runs that in a child process, so the test itself goes on.
  EXPECT_EQ(state.try_get<Scopes>(), nullptr);
  // A fatal stop like every other: its text and status 101.
  EXPECT_EXIT(state.get<Scopes>(), testing::ExitedWithCode(101),
              "^state\\(\\) called before manage\\(\\) for corvel::Scopes\n$");
}

}  // namespace
