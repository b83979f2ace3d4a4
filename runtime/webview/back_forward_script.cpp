/*
 * Builds a self-contained script that dispatches a synthetic mouse event at a point of the page
 * and, for a release, takes the history step unless the page cancels it. Only numbers and fixed
 * words are inserted, so nothing needs quoting.
 */
#include "runtime/webview/back_forward_script.h"

namespace corvel {
namespace {

const char* boolean(bool value) { return value ? "true" : "false"; }

}  // namespace

std::string back_forward_mouse_script(const MouseButtonScript& e) {
  const std::string x = std::to_string(e.x), y = std::to_string(e.y), button = std::to_string(e.button);
  std::string s;
  s.reserve(900);
  s += "(function () {";
  // elementFromPoint gives null outside the viewport; the root element then receives the event.
  s += "const target = document.elementFromPoint(" + x + ", " + y + ") || document.documentElement;";
  s += "const event = new MouseEvent('";
  s += e.press ? "mousedown" : "mouseup";
  s += "', {view: window, button: " + button + ", buttons: " + std::to_string(e.buttons);
  s += ", x: " + x + ", clientX: " + x + ", layerX: " + x + ", pageX: " + x;
  s += ", y: " + y + ", clientY: " + y + ", layerY: " + y + ", pageY: " + y;
  // The window's offset is added in the page: x 40 with window.screenX 100 gives screenX 140.
  s += ", screenX: window.screenX + " + x + ", screenY: window.screenY + " + y;
  s += ", bubbles: true, detail: " + std::to_string(e.detail);
  s += ", cancelBubble: false, cancelable: true, composed: true";
  s += std::string(", ctrlKey: ") + boolean(e.ctrl) + ", metaKey: " + boolean(e.meta) +
       ", shiftKey: " + boolean(e.shift) + ", altKey: " + boolean(e.alt) + "});";
  s += "const proceed = target.dispatchEvent(event);";
  // dispatchEvent returns false once a listener calls preventDefault, which holds back the step. A
  // press never navigates, so one click moves history once.
  if (!e.press) {
    s += e.button == 3 ? "if (proceed) window.history.back();" : "if (proceed) window.history.forward();";
  }
  s += "})()";
  return s;
}

}  // namespace corvel
