#pragma once
// A GTK window of the test process offering files as `text/uri-list` when dragged with button 1,
// for dragging onto a webview of the test display. Call on the GTK thread.
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace drag_test {

inline void offer_uris(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer uris) {
  gtk_selection_data_set_uris(data, static_cast<gchar**>(uris));
}

// A shown `size` x `size` window at `x`, `y`; gtk_widget_destroy ends it and frees the list.
inline GtkWidget* file_drag_source(const std::string& title, const std::vector<std::string>& paths, int x, int y,
                                   int size) {
  gchar** uris = g_new0(gchar*, paths.size() + 1);
  for (size_t i = 0; i < paths.size(); ++i) uris[i] = g_filename_to_uri(paths[i].c_str(), nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), size, size);
  gtk_window_move(GTK_WINDOW(window), x, y);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  GtkTargetEntry target{const_cast<char*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
  g_object_set_data_full(G_OBJECT(box), "uris", uris, reinterpret_cast<GDestroyNotify>(g_strfreev));
  g_signal_connect(box, "drag-data-get", G_CALLBACK(offer_uris), uris);
  gtk_widget_show_all(window);
  return window;
}

}  // namespace drag_test
