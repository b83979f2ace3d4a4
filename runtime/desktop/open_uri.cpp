/*
 * Opens URIs through GTK, and shows a path by asking the file manager over D-Bus, falling back to
 * open_uri() on the holding folder when there is no bus or the call fails. The request lives on
 * the heap until its answer has been given, as the bus call finishes later on the main loop.
 */
#include "runtime/desktop/open_uri.h"

#include <filesystem>
#include <memory>

namespace corvel {
namespace {

std::string file_uri(const std::string& path) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

// Must stay at one address while the weak pointer is registered, because GObject writes null into
// the parent field there.
struct Reveal {
  GtkWindow* parent;  // weak: cleared when the window goes
  std::string path;
  DesktopAnswer<void> answer;
};

// Has to run before the request is freed, or a window closing later would write into freed memory.
void forget_parent(Reveal& reveal) {
  if (reveal.parent) g_object_remove_weak_pointer(G_OBJECT(reveal.parent), reinterpret_cast<gpointer*>(&reveal.parent));
}

void open_holding_folder(Reveal& reveal) {
  std::error_code error;
  const std::filesystem::path path(reveal.path);
  const std::string folder = std::filesystem::is_directory(path, error) ? path.string() : path.parent_path().string();
  reveal.answer(open_uri(reveal.parent, file_uri(folder)));
}

void on_shown(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back the ownership that reveal_path() released to the call, so both outcomes free the
  // request.
  std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply) {
    g_variant_unref(reply);
    forget_parent(*reveal);
    return reveal->answer({});
  }
  g_error_free(error);
  open_holding_folder(*reveal);
  forget_parent(*reveal);
}

}  // namespace

DesktopResult<void> open_uri(GtkWindow* parent, const std::string& uri) {
  GError* error = nullptr;
  if (gtk_show_uri_on_window(parent, uri.c_str(), GDK_CURRENT_TIME, &error)) return {};
  std::string message = error ? error->message : "no program opens it";
  g_clear_error(&error);
  return fail("cannot open " + uri + ": " + message);
}

void reveal_path(GtkWindow* parent, const std::string& path, DesktopAnswer<void> answer) {
  auto* reveal = new Reveal{parent, path, std::move(answer)};
  if (parent) g_object_add_weak_pointer(G_OBJECT(parent), reinterpret_cast<gpointer*>(&reveal->parent));
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) {
    std::unique_ptr<Reveal> owned(reveal);
    open_holding_folder(*owned);
    return forget_parent(*owned);
  }
  const char* uris[] = {nullptr, nullptr};
  const std::string uri = file_uri(path);
  uris[0] = uri.c_str();
  // The variant copies the strings, so the local array may end here. The request now belongs to
  // on_shown().
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, on_shown, reveal);
  g_object_unref(bus);
}

}  // namespace corvel
