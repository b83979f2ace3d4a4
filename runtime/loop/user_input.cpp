/*
 * Replaces GDK's event handler with one that counts presses, then hands each event to
 * gtk_main_do_event, without which GTK would handle none.
 */
#include "runtime/loop/user_input.h"

#include <gtk/gtk.h>

namespace corvel {
namespace {

uint64_t serial = 0;

void on_event(GdkEvent* event, gpointer) {
  switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_KEY_PRESS:
    case GDK_TOUCH_BEGIN:
      ++serial;
      break;
    default:
      break;
  }
  gtk_main_do_event(event);
}

}  // namespace

void count_user_input() { gdk_event_handler_set(on_event, nullptr, nullptr); }

uint64_t user_input_serial() { return serial; }

}  // namespace corvel
