#pragma once
// Counts the user's presses (pointer buttons, keys, touches) as GTK receives them, so that
// requests a page makes "with a user gesture" can be told apart by the input that allowed them.
#include <cstdint>

namespace corvel {

// Installs the counting in front of GTK's own event handling. Main thread, once, after GTK is up.
void count_user_input();

// How many presses have arrived so far. Main thread.
uint64_t user_input_serial();

}  // namespace corvel
