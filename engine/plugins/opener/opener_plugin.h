#pragma once
#include <memory>

#include "engine/plugin.h"

namespace corvel {

/// The "opener" command set, opt-in (`Builder::plugin(opener_plugin())`): `open_url` ({url}:
/// http, https and mailto, and the schemes `plugins.opener.schemes` lists) with the desktop's
/// default program; `open_path` and `reveal` ({path}: absolute, inside the path scopes of the
/// capability that admits the call, or chosen by the user in a dialog).
std::unique_ptr<Plugin> opener_plugin();

}  // namespace corvel
