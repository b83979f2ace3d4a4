#pragma once
#include <memory>

#include "engine/plugin.h"

namespace corvel {

/// The "clipboard" command set, opt-in (`Builder::plugin(clipboard_plugin())`): `read_text`,
/// `write_text` ({text}), `read_image` (the id of an image resource, as the image commands make,
/// or null), `write_image` ({image}: an image resource id or {rgba, width, height}) and `clear`.
/// Reading has permissions of its own, outside the default set.
std::unique_ptr<Plugin> clipboard_plugin();

}  // namespace corvel
