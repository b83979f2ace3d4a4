#pragma once
// Web notifications as desktop notifications, through the desktop's notification service
// (org.freedesktop.Notifications on the session bus): the title, the body and the application's
// icon. Clicking one presents the page's window and reaches the page's onclick; the desktop
// closing one reaches its onclose; a page closing its notification withdraws it.
#include <webkit2/webkit2.h>

namespace corvel {

void show_web_notifications_on_desktop(WebKitWebView* view);

}  // namespace corvel
