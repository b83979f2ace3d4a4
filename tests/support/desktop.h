#pragma once
// What kind of desktop a GUI test runs on, and the product's windows as a screen reader sees
// them (AT-SPI), which works alike on X11 and on Wayland.
#include <string>
#include <vector>

#include "tests/support/command.h"

namespace corvel_test {

// True when the test's GTK programs are Wayland clients of weston (tests/run-gui-test --wayland).
bool wayland_lane();

// Runs tests/support/atspi.py for the process `pid`: "name", "find ROLE NAME ...", or
// "press ROLE NAME" (every wait in it is bounded; its output says what it found or what was there).
CommandResult atspi(int pid, const std::vector<std::string>& arguments);

// Waits for the window titled `title` of the process `pid` and asks it to close as a person would:
// on X11 the window manager's request (WM_DELETE_WINDOW), on Wayland the close button of its
// title bar. A window that never shows up fails the test.
void close_window(int pid, const std::string& title);

}  // namespace corvel_test

// A test that needs what only an X11 server offers (window properties, XTest on a client window).
#define CORVEL_SKIP_ON_WAYLAND(why)                                                         \
  do {                                                                                      \
    if (::corvel_test::wayland_lane()) GTEST_SKIP() << "not in the Wayland lane: " << why; \
  } while (0)
