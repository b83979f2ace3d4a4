#include "runtime/desktop/dbus_session.h"

#include <mutex>

namespace corvel::dbus {
namespace {

void close_and_release(DBusConnection* connection) {
  dbus_connection_close(connection);
  dbus_connection_unref(connection);
}

struct SharedConnection {
  std::mutex lock;
  Connection connection;
};

SharedConnection& shared() {
  // Never destroyed: callers on other threads may still hold it while the process exits.
  static auto* instance = new SharedConnection();
  return *instance;
}

}  // namespace

Result<Connection, std::string> open_session_bus() {
  dbus_threads_init_default();
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* raw = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
  if (raw == nullptr) {
    std::string text = dbus_error_is_set(&error) ? error.message : "no session bus";
    dbus_error_free(&error);
    return fail(std::move(text));
  }
  dbus_connection_set_exit_on_disconnect(raw, FALSE);
  return Connection(raw, close_and_release);
}

Result<Connection, std::string> session_bus() {
  SharedConnection& cache = shared();
  std::lock_guard guard(cache.lock);
  if (cache.connection && dbus_connection_get_is_connected(cache.connection.get())) return cache.connection;
  auto fresh = open_session_bus();
  if (!fresh) return fail(std::move(fresh.error()));
  cache.connection = *fresh;
  return cache.connection;
}

void discard_incoming(DBusConnection* connection) {
  while (DBusMessage* message = dbus_connection_pop_message(connection)) {
    bool answer = dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL &&
                  !dbus_message_get_no_reply(message);
    if (answer) {
      if (DBusMessage* reply = dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_METHOD, "No such method")) {
        dbus_connection_send(connection, reply, nullptr);
        dbus_message_unref(reply);
      }
    }
    dbus_message_unref(message);
  }
}

bool is_valid_string(const std::string& text) {
  if (text.find('\0') != std::string::npos) return false;
  return dbus_validate_utf8(text.c_str(), nullptr);
}

}  // namespace corvel::dbus
