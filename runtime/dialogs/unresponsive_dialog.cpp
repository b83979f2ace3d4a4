#include "runtime/dialogs/unresponsive_dialog.h"

#include <gtk/gtk.h>

#include <string>

#include "runtime/desktop/engine_texts.h"
#include "runtime/dialogs/dialog_layout.h"
#include "runtime/native_data.h"

namespace corvel {
namespace {

constexpr guint kPatienceSeconds = 15;
enum Response { kWait = 1, kReload = 2 };

bool responsive(WebKitWebView* view) { return webkit_web_view_get_is_web_process_responsive(view); }

void start_waiting(WebKitWebView* view);

// The dialog goes with its window too; the weak pointer then forgets it.
void close_dialog(WebviewNative& native) {
  if (GtkWidget* dialog = native.unresponsive_dialog) {
    g_object_remove_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&native.unresponsive_dialog));
    native.unresponsive_dialog = nullptr;
    gtk_widget_destroy(dialog);
  }
}

void stop_waiting(WebviewNative& native) {
  if (native.unresponsive_timer) g_source_remove(native.unresponsive_timer);
  native.unresponsive_timer = 0;
}

void on_response(GtkDialog*, gint response, gpointer data) {
  auto* view = WEBKIT_WEB_VIEW(data);
  WebviewNative* native = WebviewNative::of(view);
  if (!native) return;
  close_dialog(*native);
  if (response == kReload) {
    webkit_web_view_terminate_web_process(view);
  } else if (!responsive(view)) {
    start_waiting(view);
  }
}

// The window's title names the application ("Nuvel Auth's page is not responding").
std::string message_for(GtkWindow* window) {
  const char* title = window ? gtk_window_get_title(window) : nullptr;
  return title && *title ? engine_text_format("%s's page is not responding", title)
                         : std::string(engine_text("The page is not responding"));
}

void show_unresponsive_dialog(WebKitWebView* view, WebviewNative& native) {
  GtkWindow* window = window_of(GTK_WIDGET(view));
  const std::string message = message_for(window);
  DialogWidgets widgets = build_dialog(window, {.title = message,
                                                .heading = message,
                                                .message = engine_text("You can wait for it to answer, or reload it."),
                                                .buttons = {{engine_text("_Wait"), kWait},
                                                            {engine_text("_Reload"), kReload}},
                                                .default_response = kWait});
  // Closed from its window frame, it waits.
  g_signal_connect_object(widgets.dialog, "response", G_CALLBACK(on_response), view, GConnectFlags(0));
  native.unresponsive_dialog = widgets.dialog;
  g_object_add_weak_pointer(G_OBJECT(widgets.dialog), reinterpret_cast<gpointer*>(&native.unresponsive_dialog));
  show_dialog(widgets);
}

gboolean on_patience_over(gpointer data) {
  auto* view = WEBKIT_WEB_VIEW(data);
  WebviewNative* native = WebviewNative::of(view);
  if (!native) return G_SOURCE_REMOVE;
  native->unresponsive_timer = 0;
  if (!native->destroyed && !responsive(view) && !native->unresponsive_dialog) show_unresponsive_dialog(view, *native);
  return G_SOURCE_REMOVE;
}

void start_waiting(WebKitWebView* view) {
  WebviewNative* native = WebviewNative::of(view);
  if (!native || native->unresponsive_timer || native->unresponsive_dialog) return;
  native->unresponsive_timer =
      g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, kPatienceSeconds, on_patience_over, g_object_ref(view), g_object_unref);
}

void on_responsiveness_changed(WebKitWebView* view, GParamSpec*, gpointer) {
  WebviewNative* native = WebviewNative::of(view);
  if (!native || native->destroyed) return;
  if (!responsive(view)) return start_waiting(view);
  stop_waiting(*native);
  close_dialog(*native);
}

void on_view_destroy(GtkWidget* widget, gpointer) {
  if (WebviewNative* native = WebviewNative::of(WEBKIT_WEB_VIEW(widget))) {
    stop_waiting(*native);
    close_dialog(*native);
  }
}

}  // namespace

void watch_responsiveness(WebKitWebView* view) {
  g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(on_responsiveness_changed), nullptr);
  g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroy), nullptr);
}

}  // namespace corvel
