#pragma once
// The runtime's records of its windows and their webviews. Touched only on the main thread;
// code calling out to the engine copies what it needs first, since the call may change the store.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/dispatch.h"
#include "runtime/listener_map.h"
#include "runtime/types.h"
#include "runtime/webview/web_context_store.h"

namespace corvel {

// The window that currently holds a webview; reparenting changes it.
class WindowIdCell {
 public:
  explicit WindowIdCell(WindowId id) : id_(id) {}
  WindowId get() const {
    std::lock_guard lock(mutex_);
    return id_;
  }
  void set(WindowId id) {
    std::lock_guard lock(mutex_);
    id_ = id;
  }

 private:
  mutable std::mutex mutex_;
  WindowId id_;
};

struct LogicalRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const LogicalRect&) const = default;
};

// Bounds relative to the window's inner logical size.
struct AutoBoundsRatios {
  float x = 0, y = 0, width = 0, height = 0;
};

class WebviewWrapper {
 public:
  WebviewWrapper(std::string label, WebviewId id, WebKitWebView* view, WebContextStore* contexts,
                 WebContextStore::Key context_key, std::shared_ptr<ListenerMap<WebviewEvent>> listeners,
                 std::shared_ptr<WindowIdCell> window_cell);
  ~WebviewWrapper();
  WebviewWrapper(const WebviewWrapper&) = delete;
  WebviewWrapper& operator=(const WebviewWrapper&) = delete;

  // False once the page closed the web view.
  bool alive() const;
  GtkWidget* widget() const { return GTK_WIDGET(view); }

  std::string label;
  WebviewId id;
  WebKitWebView* view;  // our reference
  WebContextStore* contexts;
  WebContextStore::Key context_key;
  std::shared_ptr<ListenerMap<WebviewEvent>> listeners;
  std::shared_ptr<WindowIdCell> window_cell;
  std::optional<AutoBoundsRatios> auto_bounds;
  // Set once the webview is placed by explicit bounds (inside the window's layout).
  std::optional<LogicalRect> bounds;
};

class WindowWrapper {
 public:
  WindowWrapper(std::string label, GtkWindow* window, GtkBox* vbox,
                std::shared_ptr<ListenerMap<WindowEvent>> listeners);
  ~WindowWrapper();
  WindowWrapper(const WindowWrapper&) = delete;
  WindowWrapper& operator=(const WindowWrapper&) = delete;

  // Gives up the native window; destroying it reports the window's destruction later.
  void release_native();
  WebviewWrapper* find_webview(WebviewId id);

  std::string label;
  std::vector<std::unique_ptr<WebviewWrapper>> webviews;
  std::shared_ptr<ListenerMap<WindowEvent>> listeners;
  GtkWindow* window;  // our reference; null once released
  GtkBox* vbox;
  GtkLayout* layout = nullptr;  // created for the first webview placed by explicit bounds
  bool has_children = false;
  std::optional<Theme> theme;
  SizeConstraints constraints;
  bool always_on_top = false;
  bool cursor_visible = true;
  CursorIcon cursor = CursorIcon::Default;
};

class WindowsStore {
 public:
  WindowWrapper* find(WindowId id);
  // The record only while it still has its native window.
  WindowWrapper* find_live(WindowId id);
  void insert(WindowId id, std::unique_ptr<WindowWrapper> window);
  // True when a record was removed.
  bool remove(WindowId id);
  bool empty() const { return windows_.empty(); }
  std::vector<WindowId> ids() const;

 private:
  std::map<WindowId, std::unique_ptr<WindowWrapper>> windows_;
};

// Native window (the GtkWindow) to WindowId, for events reported by the toolkit.
class WindowIdStore {
 public:
  void insert(const void* native, WindowId id);
  std::optional<WindowId> get(const void* native) const;
  void remove(const void* native);

 private:
  mutable std::mutex mutex_;
  std::unordered_map<const void*, WindowId> ids_;
};

}  // namespace corvel
