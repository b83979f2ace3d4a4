/*
 * Picks how to close a window by one environment variable: the Xlib helpers on X11, a Python
 * script run through the shell on Wayland.
 */
#include "tests/support/desktop.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/support/x11.h"

namespace corvel_test {

bool wayland_lane() {
  const char* value = std::getenv("CORVEL_TEST_WAYLAND");
  return value && std::strcmp(value, "1") == 0;
}

CommandResult atspi(int pid, const std::vector<std::string>& arguments) {
  std::string command = "/usr/bin/python3 '" CORVEL_SOURCE_DIR "/tests/support/atspi.py' " + std::to_string(pid);
  for (const std::string& argument : arguments) {
    // Titles may hold spaces or quotes; quoted, each argument reaches the script as one word and
    // the shell expands nothing in it.
    gchar* quoted = g_shell_quote(argument.c_str());
    command += std::string(" ") + quoted;
    g_free(quoted);
  }
  return run_command(command);
}

void close_window(int pid, const std::string& title) {
  if (!wayland_lane()) {
    x11::request_close(x11::wait_for_window(title).id);
    return;
  }
  CommandResult pressed = atspi(pid, {"close", title});
  if (pressed.status != 0) ADD_FAILURE() << "closing the window \"" << title << "\": " << pressed.output;
}

}  // namespace corvel_test
