#pragma once
// The "notification" command set, for applications that opt in (Builder::plugin): pages ask for
// the permission to show notifications and show them on the desktop through the engine, under the
// same permission policy as the web's own Notification API.
//
//   plugin:notification|is_permission_granted   -> true or false
//   plugin:notification|request_permission      -> "granted" or "denied" (may ask the user)
//   plugin:notification|notify {title, body?}   -> null; refused while not granted
//
// Its permission catalogue is engine/notification/permissions.json, for the context compiler's
// PLUGIN_PERMISSIONS ("notification:default" allows all three commands).
#include <memory>

#include "engine/plugin.h"

namespace corvel {

/// The notification command set.
std::unique_ptr<Plugin> notification_plugin();

}  // namespace corvel
