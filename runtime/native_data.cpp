/*
 * Ties native records to GTK objects as keyed GObject data, so each record lives as long as its
 * window or web view.
 */
#include "runtime/native_data.h"

namespace corvel {
namespace {

constexpr const char* kWindowKey = "corvel-window-native";
constexpr const char* kWebviewKey = "corvel-webview-native";

// The cast restores the real type, so T's destructor runs; T must match the type stored under the
// key.
template <class T>
void destroy_native(gpointer data) {
  delete static_cast<T*>(data);
}

}  // namespace

WindowNative* WindowNative::of(GtkWindow* window) {
  return static_cast<WindowNative*>(g_object_get_data(G_OBJECT(window), kWindowKey));
}

WindowNative& WindowNative::attach(GtkWindow* window, std::unique_ptr<WindowNative> native) {
  WindowNative* raw = native.release();
  // Ownership passes to the window, which deletes the record when finalised. Attaching again under
  // the same key deletes the earlier record, leaving references to it dangling.
  g_object_set_data_full(G_OBJECT(window), kWindowKey, raw, destroy_native<WindowNative>);
  return *raw;
}

WebviewNative* WebviewNative::of(WebKitWebView* view) {
  return static_cast<WebviewNative*>(g_object_get_data(G_OBJECT(view), kWebviewKey));
}

WebviewNative& WebviewNative::attach(WebKitWebView* view, std::unique_ptr<WebviewNative> native) {
  WebviewNative* raw = native.release();
  g_object_set_data_full(G_OBJECT(view), kWebviewKey, raw, destroy_native<WebviewNative>);
  return *raw;
}

}  // namespace corvel
