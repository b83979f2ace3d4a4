#pragma once
#include <memory>

#include "engine/plugin.h"

namespace corvel {

// The "webview" command set: creating webview windows, listing webviews, and querying and
// controlling one webview.
std::unique_ptr<Plugin> webview_plugin();

}  // namespace corvel
