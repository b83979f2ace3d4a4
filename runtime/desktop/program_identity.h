#pragma once
// What the desktop knows the program by. Docks and launchers match a window to its installed
// desktop entry (`<identifier>.desktop`) by the window's class (X11 WM_CLASS, whose instance and
// class both become the identifier) or by its Wayland application id (taken from the program
// name), and windows without an icon of their own use the themed icon of that name. Its name is
// what people read and hear (screen readers announce it for the application).
#include <string>

namespace corvel {

// Main thread, after GTK is initialised and before the first window is created.
void set_program_identity(const std::string& identifier, const std::string& name);

}  // namespace corvel
