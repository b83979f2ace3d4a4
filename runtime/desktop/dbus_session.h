#pragma once
// Session-bus connections for the runtime's own libdbus users (the settings portal, the launcher
// entry). Only runtime sources include this: libdbus is private to the runtime library.
#include <dbus/dbus.h>

#include <memory>
#include <string>

#include "runtime/result.h"

namespace corvel::dbus {

// Closes and releases the connection when the last holder lets go.
using Connection = std::shared_ptr<DBusConnection>;

// A new private connection to the session bus, registered with the bus. Losing the bus later
// disconnects it; it never ends the process.
Result<Connection, std::string> open_session_bus();

// The runtime's long-lived session connection, shared by every caller: opened on first use and
// opened again once the bus has dropped it. It stays open so that the bus name behind the launcher
// entry keeps living (docks forget an entry whose sender left the bus).
Result<Connection, std::string> session_bus();

// Drops messages nobody waits for (bus notices, stray calls), answering calls with an error so
// their senders do not wait for a time-out.
void discard_incoming(DBusConnection* connection);

// True when libdbus accepts the text as a string argument (valid UTF-8 without NUL).
bool is_valid_string(const std::string& text);

}  // namespace corvel::dbus
