/*
 * Ties a view that a page opened to its window: size, title and closing follow the page's signals,
 * and closing is posted as a message instead of destroying anything here. It also counts, on each
 * content manager, the views sharing it; `share_content_manager` raises the count and the release
 * of the view's object data lowers it.
 */
#include "runtime/webview/page_opened_view.h"

#include "runtime/loop/message.h"
#include "runtime/native_data.h"
#include "runtime/runtime_context.h"
#include "runtime/window/window_appearance.h"

namespace corvel {
namespace {

// GTK returns the topmost ancestor even when it is no window, for instance the view itself while
// it has no parent, hence the type check.
GtkWindow* window_of(WebKitWebView* view) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

// Each dimension the page asked for in its window features (`width`, `height`); the window's own
// size for the other.
void on_ready_to_show(WebKitWebView* view, gpointer) {
  GtkWindow* window = window_of(view);
  if (!window) return;
  GdkRectangle geometry{0, 0, 0, 0};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  // A page asking for width 400 alone, in a window of 800 by 600, gets 400 by 600.
  if (geometry.width > 0) width = geometry.width;
  if (geometry.height > 0) height = geometry.height;
  gtk_window_resize(window, width, height);
  gtk_widget_show(GTK_WIDGET(window));
  gtk_window_present(window);
}

void on_title(WebKitWebView* view, GParamSpec*, gpointer) {
  const char* title = webkit_web_view_get_title(view);
  GtkWindow* window = window_of(view);
  // An empty title leaves the window's present one standing.
  if (window && title && *title) set_window_title(window, title);
}

// The window goes the way an engine destroy request takes, so the registries hear of it.
void on_close(WebKitWebView* view, gpointer) {
  WebviewNative* native = WebviewNative::of(view);
  if (!native) return;
  (void)native->context->proxy.post(message::Window{native->window_cell->get(), WindowMessage::destroy()});
}

// On a view: the content manager its page really runs with (a reference). On a manager: how many
// live page-opened views share it.
constexpr const char* kPageContentKey = "corvel-page-content-manager";
constexpr const char* kSharingViewsKey = "corvel-page-opened-views";

// A manager that was never counted has no data under the key, and the null pointer reads as 0.
int sharing_views(WebKitUserContentManager* manager) {
  return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(manager), kSharingViewsKey));
}

void set_sharing_views(WebKitUserContentManager* manager, int count) {
  g_object_set_data(G_OBJECT(manager), kSharingViewsKey, GINT_TO_POINTER(count));
}

// Runs as the destroy notify of the view's data. The count is lowered before the unref, which may
// free the manager.
void stop_sharing(gpointer data) {
  auto* manager = static_cast<WebKitUserContentManager*>(data);
  set_sharing_views(manager, sharing_views(manager) - 1);
  g_object_unref(manager);
}

// Follows sharing through a chain: if A opens B and B opens C, B's stored manager is A's, so C is
// counted there too and A's manager stands at 2.
WebKitUserContentManager* page_content_manager(WebKitWebView* view) {
  auto* shared = static_cast<WebKitUserContentManager*>(g_object_get_data(G_OBJECT(view), kPageContentKey));
  return shared ? shared : webkit_web_view_get_user_content_manager(view);
}

// Clearing the data runs `stop_sharing` at once, without waiting for the last reference to the
// view to go. A repeated destroy signal finds nothing stored and lowers nothing twice.
void on_destroy(GtkWidget* widget, gpointer) { g_object_set_data(G_OBJECT(widget), kPageContentKey, nullptr); }

}  // namespace

void share_content_manager(WebKitWebView* view, WebKitWebView* opener) {
  WebKitUserContentManager* manager = page_content_manager(opener);
  set_sharing_views(manager, sharing_views(manager) + 1);
  // The reference taken here is the one `stop_sharing` drops, so the manager outlives its opener
  // for as long as this view shares it.
  g_object_set_data_full(G_OBJECT(view), kPageContentKey, g_object_ref(manager), stop_sharing);
  g_signal_connect(view, "destroy", G_CALLBACK(on_destroy), nullptr);
}

bool shared_with_page_opened_views(WebKitUserContentManager* manager) { return sharing_views(manager) > 0; }

// The id does not tell the window, so the windows are searched in turn; a match that is no longer
// alive does not end the search. Null when there is none.
WebviewWrapper* find_live_webview(RuntimeContext& context, WebviewId id) {
  for (WindowId window_id : context.windows.ids()) {
    WindowWrapper* window = context.windows.find_live(window_id);
    WebviewWrapper* webview = window ? window->find_webview(id) : nullptr;
    if (webview && webview->alive()) return webview;
  }
  return nullptr;
}

void connect_page_opened_view(WebKitWebView* view) {
  g_signal_connect(view, "ready-to-show", G_CALLBACK(on_ready_to_show), nullptr);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(on_close), nullptr);
}

}  // namespace corvel
