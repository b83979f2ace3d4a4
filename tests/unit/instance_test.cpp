// The parts of single-instance start-up that need no bus or window: the bus name of an
// application and data directory, the links among a launch's arguments, the lock of a data
// directory, and the order in which launches and links reach the application.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/instance/data_lock.h"
#include "engine/instance/instance_name.h"
#include "engine/instance/launches.h"
#include "engine/instance/url_arguments.h"
#include "tests/support/temp_dir.h"

namespace {

using corvel::instance_bus_name;

// D-Bus limits a name to 255 bytes and allows no empty element, no leading digit in an element of
// a well-known name and no character outside a small ASCII set. The identifiers break these rules
// one after another, and the result still has to be a valid well-known name, not a unique one.
TEST(InstanceBusName, IsAValidBusNameForEveryIdentifier) {
  for (const std::string& identifier : std::vector<std::string>{
           "com.nuvel.nuvelauth.desktop", "com.example.app", "1st.example.2nd", "a..b", "..", "", "dé.example",
        "with space.and/slash", std::string(400, 'x') + ".long", "-dash.example"}) {
    const std::string name = instance_bus_name(identifier, "/home/u/.local/share/x");
    EXPECT_TRUE(g_dbus_is_name(name.c_str())) << identifier << " gave " << name;
    EXPECT_FALSE(g_dbus_is_unique_name(name.c_str())) << name;
    EXPECT_LE(name.size(), 255u) << name;
  }
  // An identifier that is already valid stays readable at the front of the name. The search from
  // position 0 returns 0 only when the name starts with it.
  EXPECT_EQ(instance_bus_name("com.nuvel.nuvelauth.desktop", "/d").rfind("com.nuvel.nuvelauth.desktop.instance_", 0), 0u);
}

// The name depends on the directory and not on its spelling: a trailing slash, `.` and `..` make
// no difference. If they did, two launches on the same data would not find each other. Another
// directory or another identifier gives another name.
TEST(InstanceBusName, NamesOneDirectoryOnceAndTwoDirectoriesTwice) {
  const std::string id = "com.nuvel.nuvelauth.desktop";
  EXPECT_EQ(instance_bus_name(id, "/home/u/data"), instance_bus_name(id, "/home/u/data/"));
  EXPECT_EQ(instance_bus_name(id, "/home/u/data"), instance_bus_name(id, "/home/u/./other/../data"));
  EXPECT_NE(instance_bus_name(id, "/home/u/data"), instance_bus_name(id, "/home/u/data2"));
  EXPECT_NE(instance_bus_name(id, "/home/u/data"), instance_bus_name("com.nuvel.other", "/home/u/data"));
  // A relative directory is the one below the working directory.
  EXPECT_EQ(instance_bus_name(id, "rel"), instance_bus_name(id, std::filesystem::current_path() / "rel"));
}

TEST(UrlArguments, AreTheAbsoluteUrlsAfterTheProgramThatAreNoOptions) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> urls;
  } cases[] = {
      {{"/usr/bin/nuvel-auth"}, {}},
      {{"/usr/bin/nuvel-auth", "com.nuvel.nuvelauth:/a?x=1"}, {"com.nuvel.nuvelauth:/a?x=1"}},
      {{"https://not-the-program.example/", "https://a.example/", "mailto:x@y"}, {"https://a.example/", "mailto:x@y"}},
      {{"p", "--forget-permissions", "-v", "https://a.example/"}, {"https://a.example/"}},
      {{"p", "/tmp/file.html", "./relative", "plain", ""}, {}},
      {{"p", "--", "https://b.example/"}, {"https://b.example/"}},
      {{"p", "--url=https://c.example/"}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(corvel::url_arguments(c.args), c.urls) << testing::PrintToString(c.args);
  }
}

TEST(DataLock, KeepsASecondHolderAwayAndLeavesTheFirstsFileAlone) {
  corvel_test::TempDir dir;
  const auto data = dir.path() / "not" / "yet";
  // Neither `not` nor `yet` exists, so taking the lock has to create both. The returned result is
  // dropped at the end of this statement, yet the second attempt below fails: the lock does not
  // end with the result.
  ASSERT_TRUE(corvel::lock_data_directory(data)) << "the first lock";
  auto read_lock = [&] {
    std::ifstream in(data / corvel::kDataLockName);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string mine = std::to_string(getpid()) + "\n";
  EXPECT_EQ(read_lock(), mine);
  // A second open of the file is a second holder, even in this process.
  auto again = corvel::lock_data_directory(data);
  ASSERT_FALSE(again);
  EXPECT_NE(again.error().find("in use by process " + std::to_string(getpid())), std::string::npos) << again.error();
  EXPECT_NE(again.error().find((data / corvel::kDataLockName).string()), std::string::npos) << again.error();
  // The failed attempt must not touch the file. Had it truncated the file on opening, the holder's
  // process id would be gone from it.
  EXPECT_EQ(read_lock(), mine);
}

// A plain file stands where the directory should be, so no lock file can be opened below it. The
// failure comes back as an error text and not as an exception.
TEST(DataLock, SaysWhyWhenTheDirectoryCannotHoldOne) {
  corvel_test::TempDir dir;
  const auto file = dir.path() / "a-file";
  std::ofstream(file) << "x";
  auto locked = corvel::lock_data_directory(file);
  ASSERT_FALSE(locked);
  EXPECT_NE(locked.error().find("cannot open the lock file"), std::string::npos) << locked.error();
}

// What the application heard, in order.
struct Heard {
  std::vector<std::string> events;
  // The hooks capture `this`, so a Heard must not be copied or moved after it is made; the tests
  // keep it as a local variable.
  corvel::Launches launches{corvel::Launches::Hooks{
      [this](const corvel::AppHandle&, const corvel::Launch& launch) {
        events.push_back("launch in " + launch.working_directory);
      },
      [this](const corvel::AppHandle&, const std::string& url) { events.push_back("open " + url); }, false}};
  // Null pointers are enough, because the hooks above ignore the handle.
  corvel::AppHandle app{nullptr, nullptr};
};

// The default directory `/w` would show up as an event if the first launch were reported like a
// later one. The tests expect that it is not.
corvel::Launch launch(std::vector<std::string> args, std::string cwd = "/w") {
  return corvel::Launch{std::move(args), std::move(cwd), std::nullopt};
}

// A later launch is reported at once, but its link joins the queue behind the first one's. Neither
// a page that has only started nor a finished page in another window releases the queue. After the
// main window's first finished page, both links open in order and later ones open directly.
TEST(Launches, LinksWaitForTheFirstFinishedPageOfTheMainWindow) {
  Heard heard;
  heard.launches.on_ready(heard.app, "main", launch({"p", "https://first.example/"}));
  heard.launches.on_page_load("main", corvel::PageLoadEvent::Started);
  heard.launches.on_page_load("other", corvel::PageLoadEvent::Finished);
  heard.launches.on_launch(launch({"p", "https://second.example/"}, "/second"));
  EXPECT_EQ(heard.events, std::vector<std::string>{"launch in /second"});
  heard.launches.on_page_load("main", corvel::PageLoadEvent::Finished);
  heard.launches.on_launch(launch({"p", "https://third.example/"}, "/third"));
  // A second finished page, such as after a reload, must not open the same links again.
  heard.launches.on_page_load("main", corvel::PageLoadEvent::Finished);
  EXPECT_EQ(heard.events, (std::vector<std::string>{"launch in /second", "open https://first.example/",
                                                    "open https://second.example/", "launch in /third",
                                                    "open https://third.example/"}));
}

// Before on_ready() there is no application to tell, so both the launch and its link are held
// back. on_ready() then opens the first launch's link, and only after it reports the early launch
// and opens that one's link, although the early launch arrived first.
TEST(Launches, LaterLaunchesBeforeSetupWaitForItAndComeAfterTheFirstLaunchsLinks) {
  Heard heard;
  heard.launches.on_launch(launch({"p", "https://early.example/"}, "/early"));
  EXPECT_TRUE(heard.events.empty());
  // Without a configured window there is no page to wait for.
  heard.launches.on_ready(heard.app, std::nullopt, launch({"p", "https://first.example/"}));
  EXPECT_EQ(heard.events, (std::vector<std::string>{"open https://first.example/", "launch in /early",
                                                    "open https://early.example/"}));
}

}  // namespace
