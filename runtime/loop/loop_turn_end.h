#pragma once
// Work for the end of the main loop's current turn: after every source that was ready in the turn
// has run, and without making the loop turn once more. GLib prepares its sources, the most urgent
// first, before it polls; a source more urgent than any other does this work in its prepare step
// and is never itself ready. Main thread only.
#include <glib.h>

namespace corvel {

void at_loop_turn_end(void (*work)(gpointer), gpointer data);

}  // namespace corvel
