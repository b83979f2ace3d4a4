#pragma once
// An image a page puts on the clipboard: an image resource id, or {rgba, width, height}, of 1 to
// 16384 pixels per side whose bytes fill its size exactly.
#include <nlohmann/json.hpp>

#include "engine/error.h"
#include "engine/resources/resource_table.h"
#include "runtime/types.h"

namespace corvel {

inline constexpr uint32_t kMaxClipboardImageSide = 16384;

EngineResult<void> check_clipboard_image(const Image& image);

}  // namespace corvel
