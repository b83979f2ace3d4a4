/*
 * Turns presses and releases of buttons 8 and 9 into page scripts and consumes the GTK events.
 * GDK's modifier state has no bits for these two buttons, so `held_buttons` in the webview's
 * native data remembers them from one event to the next.
 */
#include "runtime/webview/mouse_buttons.h"

#include "runtime/webview/back_forward_script.h"
#include "runtime/webview/eval_script.h"
#include "runtime/native_data.h"

namespace corvel {
namespace {

// The DOM `buttons` bit of a held back (8) or forward (9) button.
int held_bit(guint button) { return button == 8 ? 8 : 16; }

// The numbering crosses over: GDK's button 3 is DOM bit 2 and its button 2 is DOM bit 4, so left
// and middle held together give 1 | 4 = 5.
int pressed_mask(guint state) {
  int mask = 0;
  if (state & GDK_BUTTON1_MASK) mask |= 1;
  if (state & GDK_BUTTON3_MASK) mask |= 2;
  if (state & GDK_BUTTON2_MASK) mask |= 4;
  return mask;
}

int click_count(GdkEventType type) {
  if (type == GDK_2BUTTON_PRESS) return 2;
  if (type == GDK_3BUTTON_PRESS) return 3;
  return 1;
}

gboolean on_button(GtkWidget* widget, GdkEventButton* event, gpointer) {
  if (event->button != 8 && event->button != 9) return FALSE;
  WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
  WebviewNative* native = WebviewNative::of(view);
  if (!native) return FALSE;
  bool press = event->type != GDK_BUTTON_RELEASE;
  // A press counts as held in its own event; a release lets go after its event.
  if (press) native->held_buttons |= held_bit(event->button);
  MouseButtonScript script;
  script.press = press;
  script.button = event->button == 8 ? 3 : 4;
  script.x = static_cast<int>(event->x);
  script.y = static_cast<int>(event->y);
  // Pressing back while the left button is down gives 1 | 8 = 9.
  script.buttons = pressed_mask(event->state) | native->held_buttons;
  script.detail = click_count(event->type);
  script.ctrl = event->state & GDK_CONTROL_MASK;
  script.meta = event->state & GDK_SUPER_MASK;
  script.shift = event->state & GDK_SHIFT_MASK;
  script.alt = event->state & GDK_MOD1_MASK;
  if (!press) native->held_buttons &= ~held_bit(event->button);
  eval_script(view, back_forward_mouse_script(script));
  return TRUE;
}

}  // namespace

// Both signals need the handler: the press sets the held bit and the release clears it.
void connect_back_forward_buttons(WebKitWebView* view) {
  gtk_widget_add_events(GTK_WIDGET(view), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON1_MOTION_MASK);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button), nullptr);
  g_signal_connect(view, "button-release-event", G_CALLBACK(on_button), nullptr);
}

}  // namespace corvel
