#pragma once
// The runtime's dialogs share one layout: a small window transient for the window it is about,
// with a heading, a message, an optional list to pick one item from, a form of labelled entries
// and an optional check box, and a row of buttons of which one is the default (Return presses it,
// from the entries and the list too). A dialog says
// what it shows in a DialogLayout; build_dialog makes the widgets.
#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

namespace corvel {

struct DialogButton {
  std::string label;  // with a mnemonic, "_Reload"
  int response;
};

struct DialogEntry {
  std::string label;  // with a mnemonic, "_User name"
  bool secret = false;
};

// An item of the dialog's list: a line in bold and a line of details under it. One that is not
// usable is greyed and cannot be picked.
struct DialogRow {
  std::string title;
  std::string detail;
  bool usable = true;
};

struct DialogLayout {
  std::string title;    // the window's title
  std::string heading;  // large and bold above the message; none when empty
  std::string message;
  std::string list_label;  // with a mnemonic, names the list; no list when empty
  std::vector<DialogRow> rows;
  std::vector<DialogEntry> entries;
  std::string check;  // a check box under the entries; none when empty
  std::vector<DialogButton> buttons;
  int default_response = GTK_RESPONSE_OK;
  bool modal = false;  // modal to its window
  std::string icon;    // a themed icon beside the text ("dialog-warning"); none when empty
};

struct DialogWidgets {
  GtkWidget* dialog = nullptr;
  GtkWidget* list = nullptr;        // a GtkListBox, its rows in the layout's order
  std::vector<GtkWidget*> entries;  // in the layout's order
  GtkWidget* check = nullptr;
};

// The window a widget is in, or null when it is in none yet.
GtkWindow* window_of(GtkWidget* widget);

// Built, not shown; `parent` may be null. The dialog goes with its window.
DialogWidgets build_dialog(GtkWindow* parent, const DialogLayout& layout);

// Shows the dialog with the first entry focused, else the list's selected item, else the default
// button.
void show_dialog(const DialogWidgets& widgets);

// Adds an item at the end of the dialog's list, selected when it is usable and `select` holds.
void add_dialog_row(const DialogWidgets& widgets, const DialogRow& row, bool select);
// The index of the list's selected item, if one is.
std::optional<size_t> selected_dialog_row(const DialogWidgets& widgets);

}  // namespace corvel
