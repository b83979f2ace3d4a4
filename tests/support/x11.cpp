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

Display* display() {
  static Display* d = XOpenDisplay(nullptr);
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

// Depth first: a window manager puts each client window inside a frame of its own.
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
  XWindowAttributes attrs;
  XGetWindowAttributes(d, *w, &attrs);
  info.width = attrs.width;
  info.height = attrs.height;
  XSizeHints hints;
  long supplied = 0;
  if (XGetWMNormalHints(d, *w, &hints, &supplied) && (hints.flags & PMinSize)) {
    info.min_width = hints.min_width;
    info.min_height = hints.min_height;
  }
  info.has_icon = has_property(d, *w, "_NET_WM_ICON");
  return info;
}

WindowInfo wait_for_window(const std::string& title) {
  for (;;) {
    if (auto info = find_window(title)) return *info;
    usleep(50 * 1000);
  }
}

Rect wait_for_popup() {
  Display* d = display();
  for (;;) {
    XSync(d, False);
    Window root = DefaultRootWindow(d), parent, *children = nullptr;
    unsigned int count = 0;
    std::optional<Rect> found;
    if (XQueryTree(d, root, &root, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attrs;
        // Toolkits keep helper windows mapped off screen.
        if (XGetWindowAttributes(d, children[i], &attrs) && attrs.map_state == IsViewable && attrs.override_redirect &&
            attrs.x >= 0 && attrs.y >= 0 && attrs.width > 1 && attrs.height > 1) {
          found = Rect{attrs.x, attrs.y, attrs.width, attrs.height};
        }
      }
      if (children) XFree(children);
    }
    if (found) return *found;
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
