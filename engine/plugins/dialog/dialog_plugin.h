#pragma once
#include <memory>

#include "engine/plugin.h"

namespace corvel {

/// The "dialog" command set, opt-in (`Builder::plugin(dialog_plugin())`): `open` and `save` with the
/// desktop's file chooser, `message` and `ask`, each modal to the calling window. `open` and `save`
/// answer the chosen path (a list when `multiple`), or null when cancelled; the chosen paths join
/// the application's granted paths (`Scopes`), which path-taking commands admit besides their
/// scopes. `message` answers null; `ask` the text of the button pressed, or null when dismissed.
std::unique_ptr<Plugin> dialog_plugin();

}  // namespace corvel
