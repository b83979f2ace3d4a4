#pragma once
// The web engine's permission requests and permission-state queries, handed to the engine's
// handlers with their kind and origin; and the decisions kept from earlier runs, handed to the
// web engine when it first needs notification permissions.
#include <webkit2/webkit2.h>

#include <functional>

#include "runtime/native_data.h"

namespace corvel {

void connect_permission_handlers(WebKitWebView* view, const WebviewNative& native);

void connect_notification_decisions(WebKitWebContext* context, std::function<NotificationDecisions()> decisions);

}  // namespace corvel
