/*
 * Turns a badge or progress change into one D-Bus Update signal carrying the application URI and a
 * dictionary of the properties to change. The two setters choose the properties; send_update()
 * checks the file name, gets the connection and owns the message, while the append functions nest
 * array, dictionary entry and variant. A signal has no reply, so callers learn nothing of the
 * outcome: failures found here end in report().
 */
#include "runtime/desktop/launcher_entry.h"

#include <algorithm>
#include <variant>
#include <vector>

#include "runtime/desktop/dbus_session.h"
#include "runtime/log.h"

namespace corvel {
namespace {

constexpr const char* kTarget = "corvel_runtime_webkit";
constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";

// The alternative held by the variant decides the D-Bus type sent, so a value must be given with
// the exact C++ type: int64_t goes out as INT64, bool as BOOLEAN and double as DOUBLE.
struct Property {
  const char* key;
  std::variant<int64_t, bool, double> value;
};

// A stable object path per application; the docks key entries by the application URI alone.
std::string object_path(const std::string& app_uri) {
  uint64_t hash = 1469598103934665603ull;  // 64-bit FNV-1a
  for (unsigned char c : app_uri) hash = (hash ^ c) * 1099511628211ull;
  // An element of an object path may hold only letters, digits and underscores. The URI itself has
  // a colon and dots, so its hash in decimal digits stands in for it.
  return "/com/canonical/unity/launcherentry/" + std::to_string(hash);
}

// libdbus reads a basic value through a pointer to its own C type, and dbus_bool_t is wider than
// bool, so the value is first copied into a local of the matching type.
bool append_value(DBusMessageIter* entry, const Property& property) {
  dbus_int64_t number = 0;
  dbus_bool_t flag = FALSE;
  double fraction = 0;
  int type = DBUS_TYPE_DOUBLE;
  const void* basic = &fraction;
  if (const auto* n = std::get_if<int64_t>(&property.value)) {
    number = *n, type = DBUS_TYPE_INT64, basic = &number;
  } else if (const auto* b = std::get_if<bool>(&property.value)) {
    flag = *b ? TRUE : FALSE, type = DBUS_TYPE_BOOLEAN, basic = &flag;
  } else {
    fraction = std::get<double>(property.value);
  }
  const char signature[] = {static_cast<char>(type), '\0'};
  DBusMessageIter variant;
  if (!dbus_message_iter_open_container(entry, DBUS_TYPE_VARIANT, signature, &variant)) return false;
  if (!dbus_message_iter_append_basic(&variant, type, basic)) {
    // A container that was opened must be closed or abandoned before its parent is used or
    // released. Each level abandons only what it opened and returns false, so that the level above
    // does the same.
    dbus_message_iter_abandon_container(entry, &variant);
    return false;
  }
  return dbus_message_iter_close_container(entry, &variant);
}

bool append_property(DBusMessageIter* dict, const Property& property) {
  DBusMessageIter entry;
  if (!dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry)) return false;
  if (!dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &property.key) || !append_value(&entry, property)) {
    dbus_message_iter_abandon_container(dict, &entry);
    return false;
  }
  return dbus_message_iter_close_container(dict, &entry);
}

bool append_arguments(DBusMessage* message, const std::string& app_uri, const std::vector<Property>& properties) {
  DBusMessageIter args, dict;
  dbus_message_iter_init_append(message, &args);
  const char* uri = app_uri.c_str();
  if (!dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &uri)) return false;
  if (!dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict)) return false;
  for (const auto& property : properties) {
    if (!append_property(&dict, property)) {
      dbus_message_iter_abandon_container(&args, &dict);
      return false;
    }
  }
  return dbus_message_iter_close_container(&args, &dict);
}

void report(const std::string& text) { log::error(kTarget, "Failed to update the launcher entry: " + text); }

void send_update(const std::string& desktop_filename, const std::vector<Property>& properties) {
  if (desktop_filename.empty()) return report("no desktop file name");
  // libdbus demands valid UTF-8 in every string it appends, so the name is checked before the URI
  // and the message are built from it.
  if (!dbus::is_valid_string(desktop_filename)) return report("the desktop file name is not valid UTF-8");
  auto connection = dbus::session_bus();
  if (!connection) return report(connection.error());
  std::string app_uri = "application://" + desktop_filename;
  DBusMessage* signal = dbus_message_new_signal(object_path(app_uri).c_str(), kInterface, "Update");
  if (signal == nullptr || !append_arguments(signal, app_uri, properties)) {
    if (signal != nullptr) dbus_message_unref(signal);
    return report("out of memory");
  }
  bool sent = dbus_connection_send(connection->get(), signal, nullptr);
  // The send queue holds its own reference, so ours is dropped whether or not the send worked.
  dbus_message_unref(signal);
  if (!sent) return report("out of memory");
  // Sending only queues the signal; the flush blocks until it is written out, so no main loop has
  // to drive the connection.
  dbus_connection_flush(connection->get());
  dbus::discard_incoming(connection->get());
}

}  // namespace

std::string launcher_desktop_file(const std::optional<std::string>& given, GtkApplication* application) {
  // A given name is used as it stands, with no suffix added, even when empty; send_update() then
  // reports it.
  if (given) return *given;
  const char* id = application ? g_application_get_application_id(G_APPLICATION(application)) : nullptr;
  if (id) return std::string(id) + ".desktop";
  const char* name = g_get_prgname();
  return std::string(name ? name : "") + ".desktop";
}

void set_launcher_badge(std::optional<int64_t> count, const std::string& desktop_filename) {
  // Both properties go out each time: 5 sends count 5 and visible true, none sends 0 and false. A
  // count of 0 is still marked visible.
  send_update(desktop_filename, {{"count", count.value_or(0)}, {"count-visible", count.has_value()}});
}

void set_launcher_progress(std::optional<ProgressBarState::Status> status, std::optional<uint64_t> progress,
                           const std::string& desktop_filename) {
  std::vector<Property> properties;
  // The percentage becomes a fraction: 40 gives 0.4, and 250 is capped to 100 and gives 1.0. The
  // cast comes before the division, which would otherwise drop the fraction.
  if (progress) properties.push_back({"progress", static_cast<double>(std::min<uint64_t>(*progress, 100)) / 100.0});
  // A given status alone decides the visibility, so None hides the bar even when a progress comes
  // with it.
  if (status) properties.push_back({"progress-visible", *status != ProgressBarState::Status::None});
  else if (progress) properties.push_back({"progress-visible", true});
  if (properties.empty()) return;
  send_update(desktop_filename, properties);
}

}  // namespace corvel
