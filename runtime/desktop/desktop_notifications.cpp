#include "runtime/desktop/desktop_notifications.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <map>

#include "runtime/desktop/engine_texts.h"

namespace corvel {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

// One web notification on the desktop. The service's id arrives after the page may already have
// closed it; it is withdrawn then.
struct Shown {
  WebKitNotification* notification = nullptr;  // a reference of ours; none for the application's own
  GWeakRef view;
  guint32 id = 0;
  bool withdrawn = false;
};

struct Desktop {
  GDBusConnection* bus = nullptr;
  std::map<guint32, Shown*> by_id;
};

Desktop& desktop() {
  static Desktop instance;
  return instance;
}

void forget(Shown* shown) {
  if (shown->id) desktop().by_id.erase(shown->id);
  if (shown->notification) {
    g_signal_handlers_disconnect_by_data(shown->notification, shown);
    g_object_unref(shown->notification);
  }
  g_weak_ref_clear(&shown->view);
  delete shown;
}

void close_on_desktop(guint32 id) {
  g_dbus_connection_call(desktop().bus, kService, kPath, kService, "CloseNotification", g_variant_new("(u)", id),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

void present_window_of(Shown* shown) {
  auto* view = static_cast<GtkWidget*>(g_weak_ref_get(&shown->view));
  if (!view) return;
  GtkWidget* top = gtk_widget_get_toplevel(view);
  if (GTK_IS_WINDOW(top)) gtk_window_present(GTK_WINDOW(top));
  g_object_unref(view);
}

void on_service_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                       GVariant* parameters, gpointer) {
  guint32 id = 0;
  g_variant_get_child(parameters, 0, "u", &id);
  auto found = desktop().by_id.find(id);
  if (found == desktop().by_id.end()) return;
  Shown* shown = found->second;
  if (g_strcmp0(signal, "ActionInvoked") == 0) {
    present_window_of(shown);
    if (shown->notification) webkit_notification_clicked(shown->notification);
  } else if (g_strcmp0(signal, "NotificationClosed") == 0) {
    WebKitNotification* notification = shown->notification ? WEBKIT_NOTIFICATION(g_object_ref(shown->notification)) : nullptr;
    forget(shown);
    if (!notification) return;
    webkit_notification_close(notification);  // the page's onclose
    g_object_unref(notification);
  }
}

GDBusConnection* session_bus() {
  Desktop& d = desktop();
  if (d.bus) return d.bus;
  GError* error = nullptr;
  d.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!d.bus) {
    g_warning("desktop notifications are unavailable: %s", error->message);
    g_error_free(error);
    return nullptr;
  }
  for (const char* signal : {"ActionInvoked", "NotificationClosed"})
    g_dbus_connection_signal_subscribe(d.bus, nullptr, kService, signal, kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                       on_service_signal, nullptr, nullptr);
  return d.bus;
}

// The page closed it (or WebKit did, with its page).
void on_closed(WebKitNotification*, gpointer data) {
  auto* shown = static_cast<Shown*>(data);
  if (!shown->id) {
    shown->withdrawn = true;
    return;
  }
  close_on_desktop(shown->id);
  forget(shown);
}

void on_notify_reply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* shown = static_cast<Shown*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (!reply) {
    g_warning("the desktop did not show a notification: %s", error->message);
    g_error_free(error);
    return forget(shown);
  }
  g_variant_get(reply, "(u)", &shown->id);
  g_variant_unref(reply);
  if (shown->withdrawn) {
    close_on_desktop(shown->id);
    shown->id = 0;
    return forget(shown);
  }
  desktop().by_id[shown->id] = shown;
}

GVariant* notify_arguments(const char* title, const char* body) {
  const char* program = g_get_prgname();
  const char* name = g_get_application_name();
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actions, "s", "default");
  g_variant_builder_add(&actions, "s", engine_text("Open"));
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  if (program) g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(program));
  return g_variant_new("(susssasa{sv}i)", name ? name : "", 0u, program ? program : "", title, body, &actions, &hints,
                       -1);
}

bool show(WebKitWebView* view, WebKitNotification* notification, const char* title, const char* body) {
  GDBusConnection* bus = session_bus();
  if (!bus) return false;
  auto* shown = new Shown{notification ? WEBKIT_NOTIFICATION(g_object_ref(notification)) : nullptr};
  g_weak_ref_init(&shown->view, view);
  if (notification) g_signal_connect(notification, "closed", G_CALLBACK(on_closed), shown);
  g_dbus_connection_call(bus, kService, kPath, kService, "Notify", notify_arguments(title, body), G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_notify_reply, shown);
  return true;
}

gboolean on_show_notification(WebKitWebView* view, WebKitNotification* notification, gpointer) {
  const char* title = webkit_notification_get_title(notification);
  const char* body = webkit_notification_get_body(notification);
  return show(view, notification, title ? title : "", body ? body : "");
}

}  // namespace

void show_web_notifications_on_desktop(WebKitWebView* view) {
  g_signal_connect(view, "show-notification", G_CALLBACK(on_show_notification), nullptr);
}

void show_desktop_notification(WebKitWebView* view, const std::string& title, const std::string& body) {
  show(view, nullptr, title.c_str(), body.c_str());
}

}  // namespace corvel
