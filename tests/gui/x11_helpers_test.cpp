// The tests' X helpers look at windows of other clients, which may vanish at any moment: an X
// error on the helpers' own connection must never end the test process.
// gtest first: Xlib's macros (None, Bool) break its headers.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/support/x11.h"

namespace {

namespace x11 = corvel_test::x11;

// A mapped top-level window of a connection of its own, titled as the helpers look for it.
Window titled_window(Display* d, const std::string& title) {
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 50, 50, 0, 0, 0);
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                  static_cast<int>(title.size()));
  XMapWindow(d, w);
  XSync(d, False);
  return w;
}

TEST(X11Helpers, RequestsToAWindowThatIsGoneAreDropped) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  Window w = titled_window(d, "Gone soon");
  x11::wait_for_window("Gone soon");
  XDestroyWindow(d, w);
  XSync(d, False);
  x11::resize(w, 100, 100);
  x11::request_close(w);
  EXPECT_FALSE(x11::find_window("Gone soon"));
  XCloseDisplay(d);
}

TEST(X11Helpers, QueriesKeepAnsweringWhileWindowsComeAndGo) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  Window steady = titled_window(d, "Steady");
  std::atomic<bool> done{false};
  // Windows of another title appear and vanish between the helper's listing and its queries.
  std::thread churn([&done] {
    Display* other = XOpenDisplay(nullptr);
    for (int i = 0; i < 2000 && !done; ++i) {
      Window w = titled_window(other, "Churn");
      XDestroyWindow(other, w);
      XFlush(other);
    }
    XSync(other, False);
    XCloseDisplay(other);
  });
  int found = 0;
  for (int i = 0; i < 300; ++i) found += x11::find_window("Steady") ? 1 : 0;
  done = true;
  churn.join();
  EXPECT_EQ(found, 300);
  XDestroyWindow(d, steady);
  XCloseDisplay(d);
}

}  // namespace

int main(int argc, char** argv) {
  XInitThreads();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
