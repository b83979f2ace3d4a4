#pragma once
// The toolkit's standard items: their texts (GTK mnemonic syntax), accelerators and what they do.
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "runtime/menu/menu.h"

namespace corvel {

// The text shown when the script gave none: "_Copy", "_About Corvel Test", ...
std::string standard_text(PredefinedKind kind, const std::optional<AboutMetadata>& about);
// The standard accelerator in GTK syntax, or nothing.
std::optional<std::string> standard_accelerator(PredefinedKind kind);

// Performs the item's action for the window that shows the activated widget.
void run_predefined(PredefinedKind kind, GtkWidget* activated, const std::optional<AboutMetadata>& about,
                    const std::function<void()>& quit);

// The application window a menu item widget is shown in (through submenus and context menus).
GtkWindow* owner_window(GtkWidget* widget);

// A menu-sized pixbuf of RGBA pixels; null when the bytes do not fit the size.
GdkPixbuf* menu_pixbuf(const Image& image, int size);

}  // namespace corvel
