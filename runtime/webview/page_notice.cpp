/*
 * Packs a GTK info bar into the window and remembers it in the webview's native data through a
 * weak pointer. Destroying the bar, as its close button does, resets that pointer to null.
 */
#include "runtime/webview/page_notice.h"

#include "runtime/native_data.h"

namespace corvel {
namespace {

// Needs a non-null notice that is still alive, since the weak pointer is unregistered from the bar
// itself.
void forget(WebviewNative& native) {
  g_object_remove_weak_pointer(G_OBJECT(native.notice), reinterpret_cast<gpointer*>(&native.notice));
  native.notice = nullptr;
}

void on_notice_response(GtkInfoBar* bar, gint, gpointer) { gtk_widget_destroy(GTK_WIDGET(bar)); }

}  // namespace

void show_page_notice(WindowWrapper& window, WebviewWrapper& webview, const std::string& text) {
  WebviewNative* native = WebviewNative::of(webview.view);
  if (!native) return;
  // An older bar left in place would still have its weak pointer on the same field, and its end
  // would null the new bar's entry.
  close_page_notice(webview.view);
  GtkWidget* bar = gtk_info_bar_new();
  gtk_info_bar_set_message_type(GTK_INFO_BAR(bar), GTK_MESSAGE_WARNING);
  gtk_info_bar_set_show_close_button(GTK_INFO_BAR(bar), TRUE);
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_selectable(GTK_LABEL(label), FALSE);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(bar))), label);
  g_signal_connect(bar, "response", G_CALLBACK(on_notice_response), nullptr);
  // Below the webviews: webviews placed by bounds keep their coordinates.
  gtk_box_pack_end(window.vbox, bar, FALSE, FALSE, 0);
  gtk_widget_show_all(bar);
  native->notice = bar;
  g_object_add_weak_pointer(G_OBJECT(bar), reinterpret_cast<gpointer*>(&native->notice));
}

void close_page_notice(WebKitWebView* view) {
  WebviewNative* native = WebviewNative::of(view);
  if (!native || !native->notice) return;
  // Kept in a local because `forget` nulls the field before the destroy.
  GtkWidget* bar = native->notice;
  forget(*native);
  gtk_widget_destroy(bar);
}

}  // namespace corvel
