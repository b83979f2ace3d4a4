#include "tests/support/x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "tests/support/patience.h"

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

// Windows of other clients come and go while a helper looks at them: a window listed by
// XQueryTree may be gone by the time it is queried (BadWindow). Such errors of the helpers' own
// connection are counted, never fatal; errors of any other connection (GDK's, in tests that run
// GTK themselves) go to the handler that was installed before.
std::mutex x_mutex;
XErrorHandler previous_handler = nullptr;
int x_errors = 0;

int note_error(Display* d, XErrorEvent* event) {
  if (d == display()) {
    ++x_errors;
    return 0;
  }
  return previous_handler ? previous_handler(d, event) : 0;
}

// Runs `requests` on the helpers' connection with errors counted; true when none came back.
bool without_errors(const std::function<void(Display*)>& requests) {
  Display* d = display();
  std::lock_guard lock(x_mutex);
  previous_handler = XSetErrorHandler(note_error);
  x_errors = 0;
  requests(d);
  XSync(d, False);  // every reply and error of the requests is in
  const bool clean = x_errors == 0;
  XSetErrorHandler(previous_handler);
  return clean;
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

// A property of 32-bit items (longs in Xlib), empty when it is not set.
std::vector<unsigned long> long_property(Display* d, Window w, const char* name, Atom type) {
  Atom atom = XInternAtom(d, name, False);
  Atom actual;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(d, w, atom, 0, 1 << 22, False, type, &actual, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    // Xlib hands 32-bit items over as longs, sign-extended on 64-bit systems.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) out.push_back(items[i] & 0xfffffffful);
  }
  if (data) XFree(data);
  return out;
}

bool is_viewable_with_title(Display* d, Window w, const std::string& title) {
  XWindowAttributes attrs;
  return XGetWindowAttributes(d, w, &attrs) && attrs.map_state == IsViewable && title_of(d, w) == title;
}

// Under a window manager clients sit inside its frames: its client list names them, and the tree
// is searched depth first for the rest. Without one they are the root's children.
std::optional<Window> search(Display* d, Window root, const std::string& title) {
  for (unsigned long client : long_property(d, root, "_NET_CLIENT_LIST", XA_WINDOW)) {
    if (is_viewable_with_title(d, client, title)) return client;
  }
  Window parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, children[i], &attrs) || attrs.map_state != IsViewable) continue;
    found = title_of(d, children[i]) == title ? std::optional<Window>(children[i]) : search(d, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

std::optional<WindowInfo> query_window(Display* d, const std::string& title) {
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

}  // namespace

// A query that met a vanished window is asked again: the display has changed since.
std::optional<WindowInfo> find_window(const std::string& title) {
  const auto deadline = Clock::now() + patience();
  for (;;) {
    std::optional<WindowInfo> info;
    if (without_errors([&](Display* d) { info = query_window(d, title); })) return info;
    if (Clock::now() >= deadline) give_up("a look at the windows that meets none vanishing", "windows vanishing");
  }
}

WindowInfo wait_for_window(const std::string& title) {
  return *eventually(
      "a mapped window titled \"" + title + "\"", [&] { return find_window(title); },
      [](const std::optional<WindowInfo>& info) { return info.has_value(); });
}

bool window_gone(const std::string& title) {
  eventually(
      "the window \"" + title + "\" to go", [&] { return find_window(title).has_value(); },
      [](bool shown) { return !shown; });
  return true;
}

std::set<std::string> net_wm_state(unsigned long window) {
  Display* d = display();
  XSync(d, False);
  std::set<std::string> out;
  for (unsigned long atom : long_property(d, window, "_NET_WM_STATE", XA_ATOM)) {
    if (char* name = XGetAtomName(d, atom)) {
      out.insert(name);
      XFree(name);
    }
  }
  return out;
}

unsigned long active_window() {
  Display* d = display();
  XSync(d, False);
  auto active = long_property(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  return active.empty() ? 0 : active.front();
}

std::vector<long> frame_extents(unsigned long window) {
  Display* d = display();
  XSync(d, False);
  auto extents = long_property(d, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  return std::vector<long>(extents.begin(), extents.end());
}

std::vector<unsigned long> net_wm_icon(unsigned long window) {
  Display* d = display();
  XSync(d, False);
  return long_property(d, window, "_NET_WM_ICON", XA_CARDINAL);
}

std::pair<int, int> size_of(unsigned long window) {
  Display* d = display();
  XSync(d, False);
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(d, window, &attrs)) return {0, 0};
  return {attrs.width, attrs.height};
}

namespace {

std::optional<Rect> mapped_popup(Display* d) {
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
  return found;
}

}  // namespace

Rect wait_for_popup() {
  Display* d = display();
  return *eventually(
      "a mapped override-redirect window (a popup)", [d] { return mapped_popup(d); },
      [](const std::optional<Rect>& popup) { return popup.has_value(); });
}

void request_close(unsigned long window) {
  without_errors([window](Display* d) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &event);
  });
}

void resize(unsigned long window, int width, int height) {
  without_errors([=](Display* d) {
    XResizeWindow(d, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  });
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
