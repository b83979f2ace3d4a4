/*
 * Owns the window records with their webviews and ties each record's lifetime to its GTK object.
 * Both wrappers check the destroyed flag in the native data, so a widget GTK has already destroyed
 * is not destroyed again. A window record can outlast its native window: find still returns it,
 * find_live does not. WindowIdStore leads from a native pointer back to the id, under its own
 * mutex.
 */
#include "runtime/windows_store.h"

#include <algorithm>

#include "runtime/native_data.h"

namespace corvel {

// Takes no reference to the view, yet the destructor drops one, so the caller must hand over a
// reference it owns.
WebviewWrapper::WebviewWrapper(std::string label_, WebviewId id_, WebKitWebView* view_, WebContextStore* contexts_,
                               WebContextStore::Key context_key_,
                               std::shared_ptr<ListenerMap<WebviewEvent>> listeners_,
                               std::shared_ptr<WindowIdCell> window_cell_)
    : label(std::move(label_)),
      id(id_),
      view(view_),
      contexts(contexts_),
      context_key(std::move(context_key_)),
      listeners(std::move(listeners_)),
      window_cell(std::move(window_cell_)) {}

WebviewWrapper::~WebviewWrapper() {
  // The reference held here keeps the view valid during the destroy, so the unref has to follow
  // it.
  if (alive()) gtk_widget_destroy(GTK_WIDGET(view));
  g_object_unref(view);
  contexts->release(context_key, label);
  listeners->close();
}

bool WebviewWrapper::alive() const {
  WebviewNative* native = WebviewNative::of(view);
  // Missing native data counts as not alive, and the destructor then skips the destroy.
  return native && !native->destroyed;
}

// As with the web view, the caller hands over an owned reference to the window; release_native
// drops it.
WindowWrapper::WindowWrapper(std::string label_, GtkWindow* window_, GtkBox* vbox_,
                             std::shared_ptr<ListenerMap<WindowEvent>> listeners_)
    : label(std::move(label_)), listeners(std::move(listeners_)), window(window_), vbox(vbox_) {}

WindowWrapper::~WindowWrapper() {
  // Web views go before their window so that each is destroyed once, by its own record.
  webviews.clear();
  release_native();
  listeners->close();
}

void WindowWrapper::release_native() {
  // Cleared first because gtk_widget_destroy runs the destroy handlers before it returns. Code
  // reached from them gets null from find_live, and a second call to this method returns at once.
  GtkWindow* native = std::exchange(window, nullptr);
  if (!native) return;
  WindowNative* data = WindowNative::of(native);
  if (!data || !data->destroyed) gtk_widget_destroy(GTK_WIDGET(native));
  g_object_unref(native);
}

WebviewWrapper* WindowWrapper::find_webview(WebviewId id) {
  auto found = std::find_if(webviews.begin(), webviews.end(), [id](const auto& w) { return w->id == id; });
  return found == webviews.end() ? nullptr : found->get();
}

WindowWrapper* WindowsStore::find(WindowId id) {
  auto found = windows_.find(id);
  return found == windows_.end() ? nullptr : found->second.get();
}

WindowWrapper* WindowsStore::find_live(WindowId id) {
  WindowWrapper* window = find(id);
  return window && window->window ? window : nullptr;
}

void WindowsStore::insert(WindowId id, std::unique_ptr<WindowWrapper> window) {
  // A record already stored under this id is replaced and destroyed.
  windows_[id] = std::move(window);
}

bool WindowsStore::remove(WindowId id) {
  auto found = windows_.find(id);
  if (found == windows_.end()) return false;
  // Taken out first: the record's destruction may emit toolkit signals.
  std::unique_ptr<WindowWrapper> removed = std::move(found->second);
  // The record stays alive in removed until the return, so handlers run by its destructor find the
  // id already gone from the map.
  windows_.erase(found);
  return true;
}

// Returns a copy in ascending id order, so a caller may add or remove windows while walking it.
std::vector<WindowId> WindowsStore::ids() const {
  std::vector<WindowId> out;
  for (const auto& [id, window] : windows_) out.push_back(id);
  return out;
}

void WindowIdStore::insert(const void* native, WindowId id) {
  std::lock_guard lock(mutex_);
  ids_[native] = id;
}

std::optional<WindowId> WindowIdStore::get(const void* native) const {
  std::lock_guard lock(mutex_);
  auto found = ids_.find(native);
  if (found == ids_.end()) return std::nullopt;
  // Copied out while the lock is held, so the result stays valid after a later remove.
  return found->second;
}

void WindowIdStore::remove(const void* native) {
  std::lock_guard lock(mutex_);
  ids_.erase(native);
}

}  // namespace corvel
