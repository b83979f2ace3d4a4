#pragma once
// The page script that stands in for a back or forward mouse button event: the page sees a DOM
// mousedown or mouseup first and may cancel the history step it stands for.
#include <string>

namespace corvel {

struct MouseButtonScript {
  bool press = true;  // mousedown; false: mouseup
  int button = 3;     // DOM button: 3 back, 4 forward
  int x = 0, y = 0;   // client coordinates, truncated
  int buttons = 0;    // DOM buttons mask
  int detail = 1;     // click count
  bool ctrl = false, meta = false, shift = false, alt = false;
};

std::string back_forward_mouse_script(const MouseButtonScript& event);

}  // namespace corvel
