#pragma once
// The two native entries of invokes: the `ipc` scheme handler and the script-message handler.
#include <memory>
#include <string>

#include "runtime/scheme/http.h"
#include "runtime/pending.h"

namespace corvel {

class AppManager;

// OPTIONS answers the CORS preflight, POST carries one call, anything else is refused with 405.
// Every answer carries the CORS headers of the scheme.
SchemeHandler make_ipc_scheme_handler(std::weak_ptr<AppManager> manager);

// One text posted by a page. Unknown webviews are ignored; a malformed message is reported in
// the page's console and goes no further.
void handle_ipc_post_message(const std::shared_ptr<AppManager>& manager, const DetachedWebview& webview,
                             std::string uri, std::string body);

}  // namespace corvel
