#pragma once
// Web notifications as desktop notifications, through the desktop's notification service
// (org.freedesktop.Notifications on the session bus): the title, the body and the application's
// icon. Clicking one presents the page's window and reaches the page's onclick; the desktop
// closing one reaches its onclose; a page closing its notification withdraws it.
#include <webkit2/webkit2.h>

#include <string>

namespace corvel {

void show_web_notifications_on_desktop(WebKitWebView* view);

// A notification of the application's own for the view's page: clicking it presents the window.
void show_desktop_notification(WebKitWebView* view, const std::string& title, const std::string& body);

}  // namespace corvel
