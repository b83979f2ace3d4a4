#pragma once
// Looks at top-level windows of the test display the way a window manager would.
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvel_test::x11 {

struct WindowInfo {
  unsigned long id = 0;
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;  // from WM_NORMAL_HINTS, 0 when unset
  bool has_icon = false;              // _NET_WM_ICON set
  unsigned long transient_for = 0;    // WM_TRANSIENT_FOR, 0 when unset
};

// Waits until a mapped top-level window with this title exists (framed by a window manager or not).
WindowInfo wait_for_window(const std::string& title);
// Waits until no mapped top-level window has this title; true (a wait that runs out fails).
bool window_gone(const std::string& title);
std::optional<WindowInfo> find_window(const std::string& title);
// What a window manager says of a client window (EWMH properties; empty when it says nothing).
std::set<std::string> net_wm_state(unsigned long window);  // atom names, e.g. "_NET_WM_STATE_MAXIMIZED_VERT"
unsigned long active_window();                              // _NET_ACTIVE_WINDOW of the root
std::vector<long> frame_extents(unsigned long window);      // left, right, top, bottom
std::vector<unsigned long> net_wm_icon(unsigned long window);  // width, height, then ARGB pixels
// The client's size as the server has it.
std::pair<int, int> size_of(unsigned long window);

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};
// Waits until an override-redirect window (an open menu, for instance) is mapped; its place on screen.
Rect wait_for_popup();
// Sends WM_DELETE_WINDOW, as a window manager's close button does.
void request_close(unsigned long window);
// Resizes as a window manager would (XResizeWindow).
void resize(unsigned long window, int width, int height);
// Saves the whole screen as a PNG (ImageMagick's import).
void screenshot(const std::string& path);
// Drives the pointer as a person would: runs `xdotool <arguments>` (throws if it fails).
void xdotool(const std::string& arguments);

}  // namespace corvel_test::x11
