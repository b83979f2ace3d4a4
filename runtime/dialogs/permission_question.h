#pragma once
// A page's request for a permission asked of the user: a bar across the top of the page's window
// ("127.0.0.1 wants to show notifications") with Allow and Block. Alt+A and Alt+B answer it from
// anywhere in the window, Tab reaches it from the page, and screen readers find the buttons by
// their texts. Closing the web view or its window before an answer refuses.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "runtime/pending.h"

namespace corvel {

// The question's text for a permission kind and an origin, in the user's language.
std::string permission_question_text(PermissionKind kind, const std::string& origin);

// Main thread. `answer` is called exactly once.
void ask_permission_question(WebKitWebView* view, PermissionKind kind, const std::string& origin,
                             std::function<void(bool allowed)> answer);

}  // namespace corvel
