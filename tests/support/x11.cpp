#include "tests/support/x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace corvel_test::x11 {
namespace {

XErrorHandler default_handler = nullptr;

// A window listed a moment ago may be gone when it is asked about (the application closes
// windows while a test looks); the request then fails and the window is simply not there.
int ignore_vanished_windows(Display* d, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  return default_handler ? default_handler(d, error) : 0;
}

Display* display() {
  static Display* d = [] {
    Display* opened = XOpenDisplay(nullptr);
    if (opened) default_handler = XSetErrorHandler(ignore_vanished_windows);
    return opened;
  }();
  if (!d) throw std::runtime_error("no X display");
  return d;
}

std::string title_of(Display* d, Window w) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom net_name = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(d, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data) {
    out.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return out;
}

bool has_property(Display* d, Window w, const char* name) {
  Atom atom = XInternAtom(d, name, False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  bool found = XGetWindowProperty(d, w, atom, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
                   Success &&
               data && count > 0;
  if (data) XFree(data);
  return found;
}

// Depth first: under a window manager the client window sits inside the manager's frame.
std::optional<Window> search(Display* d, Window root, const std::string& title) {
  Window parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, children[i], &attrs) || attrs.map_state != IsViewable) continue;
    if (title_of(d, children[i]) == title) {
      found = children[i];
    } else {
      found = search(d, children[i], title);
    }
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

std::optional<WindowInfo> find_window(const std::string& title) {
  Display* d = display();
  XSync(d, False);
  auto w = search(d, DefaultRootWindow(d), title);
  if (!w) return std::nullopt;
  WindowInfo info;
  info.id = *w;
  XWindowAttributes attrs{};
  if (!XGetWindowAttributes(d, *w, &attrs)) return std::nullopt;
  info.width = attrs.width;
  info.height = attrs.height;
  XSizeHints hints;
  long supplied = 0;
  if (XGetWMNormalHints(d, *w, &hints, &supplied) && (hints.flags & PMinSize)) {
    info.min_width = hints.min_width;
    info.min_height = hints.min_height;
  }
  info.has_icon = has_property(d, *w, "_NET_WM_ICON");
  Window parent = 0;
  if (XGetTransientForHint(d, *w, &parent)) info.transient_for = parent;
  return info;
}

WindowInfo wait_for_window(const std::string& title) {
  for (;;) {
    if (auto info = find_window(title)) return *info;
    usleep(50 * 1000);
  }
}

void request_close(unsigned long window) {
  Display* d = display();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &event);
  XFlush(d);
}

void resize(unsigned long window, int width, int height) {
  Display* d = display();
  XResizeWindow(d, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(d);
}

void screenshot(const std::string& path) {
  std::string command = "import -window root " + path;
  if (std::system(command.c_str()) != 0) throw std::runtime_error("screenshot failed");
}

void xdotool(const std::string& arguments) {
  std::string command = "xdotool " + arguments;
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

}  // namespace corvel_test::x11
