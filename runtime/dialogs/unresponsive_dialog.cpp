#include "runtime/dialogs/unresponsive_dialog.h"

#include <gtk/gtk.h>

#include <string>

#include "runtime/desktop/engine_texts.h"
#include "runtime/dialogs/dialog_layout.h"
#include "runtime/native_data.h"

namespace corvel {
namespace {

constexpr guint kPatienceSeconds = 15;
// A click, key or scroll is followed by a script the page must answer; WebKit's own verdict
// comes late or never for clicks alone. Unanswered this long, the dialog shows, well within
// 15 s of the input.
constexpr guint kProbeSeconds = 10;
enum Response { kWait = 1, kReload = 2 };

bool responsive(WebKitWebView* view) { return webkit_web_view_get_is_web_process_responsive(view); }

void start_waiting(WebKitWebView* view);
void show_unresponsive_dialog(WebKitWebView* view, WebviewNative& native);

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

void stop_probe_deadline(WebviewNative& native) {
  if (native.probe_timer) g_source_remove(native.probe_timer);
  native.probe_timer = 0;
}

gboolean on_probe_overdue(gpointer data) {
  auto* view = WEBKIT_WEB_VIEW(data);
  WebviewNative* native = WebviewNative::of(view);
  if (!native) return G_SOURCE_REMOVE;
  native->probe_timer = 0;
  // A page held by its own alert or print dialog is waiting for the user, not frozen.
  if (!native->destroyed && native->probe_pending && !native->waits_on_script_dialog && !native->unresponsive_dialog) {
    show_unresponsive_dialog(view, *native);
  }
  return G_SOURCE_REMOVE;
}

void start_probe_deadline(WebKitWebView* view, WebviewNative& native) {
  stop_probe_deadline(native);
  native.probe_timer =
      g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, kProbeSeconds, on_probe_overdue, g_object_ref(view), g_object_unref);
}

// Any answer counts, an error too (the page was between documents, or its process ended): the
// page's main thread got to it.
void on_probe_answered(GObject* source, GAsyncResult* result, gpointer) {
  auto* view = WEBKIT_WEB_VIEW(source);
  GError* error = nullptr;
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(view, result, &error)) g_object_unref(value);
  const bool view_gone = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error) g_error_free(error);
  WebviewNative* native = WebviewNative::of(view);
  if (view_gone || !native) return;
  native->probe_pending = false;
  native->waits_on_script_dialog = false;
  stop_probe_deadline(*native);
  if (native->destroyed) return;
  stop_waiting(*native);
  close_dialog(*native);
}

// Asks the page for an answer unless a question is out already; `deadline` starts the wait for it.
void probe(WebKitWebView* view, bool deadline) {
  WebviewNative* native = WebviewNative::of(view);
  if (!native || native->destroyed) return;
  if (!native->probe_pending) {
    if (!native->probe_cancellable) native->probe_cancellable = g_cancellable_new();
    native->probe_pending = true;
    webkit_web_view_evaluate_javascript(view, "0", -1, nullptr, nullptr, native->probe_cancellable, on_probe_answered,
                                        nullptr);
  }
  if (deadline && !native->probe_timer && !native->unresponsive_dialog) start_probe_deadline(view, *native);
}

gboolean on_input(GtkWidget* widget, GdkEvent*, gpointer) {
  probe(WEBKIT_WEB_VIEW(widget), true);
  return FALSE;
}

// The page is held until the user closes its dialog; the question sent now is answered then.
gboolean on_page_dialog(WebKitWebView* view, gpointer, gpointer) {
  if (WebviewNative* native = WebviewNative::of(view)) native->waits_on_script_dialog = true;
  probe(view, false);
  return FALSE;
}

void on_response(GtkDialog*, gint response, gpointer data) {
  auto* view = WEBKIT_WEB_VIEW(data);
  WebviewNative* native = WebviewNative::of(view);
  if (!native) return;
  close_dialog(*native);
  if (response == kReload) {
    webkit_web_view_terminate_web_process(view);
  } else if (native->probe_pending) {
    start_probe_deadline(view, *native);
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
  // A question of ours still out says the page has not caught up yet.
  if (!native->probe_pending) close_dialog(*native);
}

void on_view_destroy(GtkWidget* widget, gpointer) {
  if (WebviewNative* native = WebviewNative::of(WEBKIT_WEB_VIEW(widget))) {
    stop_waiting(*native);
    stop_probe_deadline(*native);
    if (native->probe_cancellable) {
      g_cancellable_cancel(native->probe_cancellable);
      g_clear_object(&native->probe_cancellable);
    }
    close_dialog(*native);
  }
}

}  // namespace

void watch_responsiveness(WebKitWebView* view) {
  g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(on_responsiveness_changed), nullptr);
  for (const char* input : {"button-press-event", "key-press-event", "scroll-event"}) {
    g_signal_connect(view, input, G_CALLBACK(on_input), nullptr);
  }
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_page_dialog), nullptr);
  g_signal_connect(view, "print", G_CALLBACK(on_page_dialog), nullptr);
  g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroy), nullptr);
}

}  // namespace corvel
