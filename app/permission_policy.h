#pragma once
// What the product's pages may use. Only the sign-in origin and the providers may ask, and only
// from their main frames; everything else is refused without a question. Notifications,
// location and clipboard reads are asked once and remembered per origin in the data directory;
// camera, microphone and screen capture are asked every time; the rest is refused.
#include <memory>
#include <string>

#include "app/sign_in_policy.h"
#include "engine/webview/kept_permissions.h"
#include "engine/webview/permission_policy.h"

namespace nuvel {

enum class PermissionChoice { Refuse, Allow, Ask, AskAndKeep };

// The answer to a request, given what was kept.
PermissionChoice choose_permission(const TrustedOrigins& trusted, const corvel::KeptPermissions& kept,
                                   const corvel::PermissionRequest& request);
// What a page reading the state is told. A kept refusal of notifications reads "prompt", as the
// web engine shows it ("default") until the page asks again and is refused at once.
corvel::PermissionState permission_state(const TrustedOrigins& trusted, const corvel::KeptPermissions& kept,
                                         const corvel::PermissionRequest& request);

// The policy over the compiled-in origins, its decisions kept in "permissions" of the data
// directory; `forget` starts with none (the file is removed). An error when the build settings do
// not parse.
corvel::Result<corvel::PermissionPolicy, std::string> sign_in_permissions(bool forget);

}  // namespace nuvel
