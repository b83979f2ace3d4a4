#pragma once
// The desktop's clipboard (CLIPBOARD, not the primary selection). Main thread only. What the
// program writes stays readable by other programs while it runs.
#include "runtime/desktop_dispatch.h"

namespace corvel {

void read_clipboard_text(DesktopAnswer<std::optional<std::string>> answer);
void write_clipboard_text(const std::string& text);
// Pixels as RGBA rows, top to bottom.
void read_clipboard_image(DesktopAnswer<std::optional<Image>> answer);
DesktopResult<void> write_clipboard_image(const Image& image);
// Empties the clipboard for every program, whoever filled it.
void clear_clipboard();

}  // namespace corvel
