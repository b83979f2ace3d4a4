/*
 * Turns a DialogLayout into GTK widgets and hands back pointers to those a caller needs later.
 * build_dialog makes the window and its buttons, then stacks icon, heading, message, list and
 * form, leaving out the parts the layout has no text for. The pointers in DialogWidgets are not
 * references: they hold only as long as the dialog does. Nothing is visible until show_dialog, and
 * add_dialog_row serves both the layout's own rows and those added once the dialog is up.
 */
#include "runtime/dialogs/dialog_layout.h"

namespace corvel {
namespace {

// The limit of 40 characters bounds the label's natural width, so a long text wraps instead of
// widening the dialog.
GtkWidget* wrapped_label(const std::string& text) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 40);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  return label;
}

// Styled with attributes, not markup, so that "<" or "&" in the text is shown as written. The list
// takes over each attribute inserted, and the label keeps its own reference to the list, hence the
// single unref.
GtkWidget* heading_label(const std::string& text) {
  GtkWidget* label = wrapped_label(text);
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  pango_attr_list_insert(attributes, pango_attr_scale_new(PANGO_SCALE_LARGE));
  gtk_label_set_attributes(GTK_LABEL(label), attributes);
  pango_attr_list_unref(attributes);
  return label;
}

// Puts label and entry side by side in the given grid row. The label's mnemonic moves the focus to
// the entry, and a secret entry hides its text and tells input methods that it takes a password.
GtkWidget* labelled_entry(GtkGrid* grid, int row, const DialogEntry& field) {
  GtkWidget* label = gtk_label_new_with_mnemonic(field.label.c_str());
  gtk_widget_set_halign(label, GTK_ALIGN_END);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_visibility(GTK_ENTRY(entry), !field.secret);
  if (field.secret) gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_PASSWORD);
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_widget_set_hexpand(entry, TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry);
  gtk_grid_attach(grid, label, 0, row, 1, 1);
  gtk_grid_attach(grid, entry, 1, row, 1, 1);
  return entry;
}

// The row comes back with a floating reference, which the list box takes over when add_dialog_row
// inserts it.
GtkWidget* row_widget(const DialogRow& row) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_container_set_border_width(GTK_CONTAINER(box), 6);
  GtkWidget* title = gtk_label_new(row.title.c_str());
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  gtk_label_set_attributes(GTK_LABEL(title), attributes);
  pango_attr_list_unref(attributes);
  gtk_label_set_xalign(GTK_LABEL(title), 0);
  gtk_label_set_ellipsize(GTK_LABEL(title), PANGO_ELLIPSIZE_END);
  GtkWidget* detail = gtk_label_new(row.detail.c_str());
  gtk_label_set_xalign(GTK_LABEL(detail), 0);
  gtk_label_set_line_wrap(GTK_LABEL(detail), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(detail), 50);
  gtk_style_context_add_class(gtk_widget_get_style_context(detail), "dim-label");
  gtk_box_pack_start(GTK_BOX(box), title, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), detail, FALSE, FALSE, 0);
  GtkWidget* item = gtk_list_box_row_new();
  gtk_container_add(GTK_CONTAINER(item), box);
  // Greyed, and neither selectable nor activatable: the keyboard and the pointer pass it by.
  gtk_widget_set_sensitive(item, row.usable);
  gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(item), row.usable);
  gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(item), row.usable);
  return item;
}

// Return on an item, or a double click, picks it: the dialog's default button.
void on_row_activated(GtkListBox*, GtkListBoxRow* row, gpointer dialog) {
  // The response id was left on the dialog by add_list. GTK's own ids are negative
  // (GTK_RESPONSE_OK is -5) and come through the conversion to a pointer and back unchanged.
  if (gtk_list_box_row_get_selectable(row))
    gtk_dialog_response(GTK_DIALOG(dialog), GPOINTER_TO_INT(g_object_get_data(G_OBJECT(dialog), "corvel-default")));
}

// The label decides whether there is a list: with an empty list_label, widgets.list stays null and
// the layout's rows are not shown.
void add_list(GtkBox* area, const DialogLayout& layout, DialogWidgets& widgets) {
  if (layout.list_label.empty()) return;
  GtkWidget* label = gtk_label_new_with_mnemonic(layout.list_label.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  widgets.list = gtk_list_box_new();
  // In browse mode a click on the selected row does not unselect it, so once a row is selected the
  // user can change the choice but not clear it.
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(widgets.list), GTK_SELECTION_BROWSE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), widgets.list);
  g_object_set_data(G_OBJECT(widgets.dialog), "corvel-default", GINT_TO_POINTER(layout.default_response));
  g_signal_connect(widgets.list, "row-activated", G_CALLBACK(on_row_activated), widgets.dialog);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  // No horizontal scrolling: the rows have to fit the width, which is why their titles are
  // ellipsized and their details wrap.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scrolled), 220);
  gtk_container_add(GTK_CONTAINER(scrolled), widgets.list);
  gtk_box_pack_start(area, label, FALSE, FALSE, 0);
  gtk_box_pack_start(area, scrolled, TRUE, TRUE, 0);
  // Selects the first usable row. With rows greyed, usable, usable, the first is offered for
  // selection but refused by add_dialog_row, so `selected` stays false; the second is selected,
  // and the third is added with select false.
  bool selected = false;
  for (const DialogRow& row : layout.rows) {
    add_dialog_row(widgets, row, !selected);
    selected = selected || row.usable;
  }
}

void add_form(GtkBox* area, const DialogLayout& layout, DialogWidgets& widgets) {
  if (layout.entries.empty() && layout.check.empty()) return;
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  int row = 0;
  // Keeps the entries in the layout's order, which callers rely on when they read them by index.
  // After two entries in rows 0 and 1, `row` is 2, where the check box goes, under the entries in
  // column 1.
  for (const DialogEntry& field : layout.entries) widgets.entries.push_back(labelled_entry(GTK_GRID(grid), row++, field));
  if (!layout.check.empty()) {
    widgets.check = gtk_check_button_new_with_mnemonic(layout.check.c_str());
    gtk_grid_attach(GTK_GRID(grid), widgets.check, 1, row, 1, 1);
  }
  gtk_box_pack_start(area, grid, FALSE, FALSE, 0);
}

}  // namespace

GtkWindow* window_of(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

DialogWidgets build_dialog(GtkWindow* parent, const DialogLayout& layout) {
  DialogWidgets widgets;
  const auto flags = GtkDialogFlags(GTK_DIALOG_DESTROY_WITH_PARENT | (layout.modal ? GTK_DIALOG_MODAL : 0));
  widgets.dialog = gtk_dialog_new_with_buttons(layout.title.c_str(), parent, flags, nullptr, nullptr);
  for (const DialogButton& button : layout.buttons)
    gtk_dialog_add_button(GTK_DIALOG(widgets.dialog), button.label.c_str(), button.response);
  // Has to follow the loop above: GTK looks for the default among the buttons the dialog already
  // has.
  gtk_dialog_set_default_response(GTK_DIALOG(widgets.dialog), layout.default_response);
  GtkBox* area = GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(widgets.dialog)));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(area, 12);
  // Where heading, message, list and form are packed: the content area itself or, with an icon, a
  // column to the right of it.
  GtkBox* text = area;
  if (!layout.icon.empty()) {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    GtkWidget* icon = gtk_image_new_from_icon_name(layout.icon.c_str(), GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_box_pack_start(GTK_BOX(row), column, TRUE, TRUE, 0);
    gtk_box_pack_start(area, row, FALSE, FALSE, 0);
    text = GTK_BOX(column);
  }
  if (!layout.heading.empty()) gtk_box_pack_start(text, heading_label(layout.heading), FALSE, FALSE, 0);
  if (!layout.message.empty()) gtk_box_pack_start(text, wrapped_label(layout.message), FALSE, FALSE, 0);
  add_list(text, layout, widgets);
  add_form(text, layout, widgets);
  return widgets;
}

void show_dialog(const DialogWidgets& widgets) {
  gtk_widget_show_all(widgets.dialog);
  // The focus is set once the widgets are shown. With neither an entry nor a selected row it is
  // left to GTK, and a caller may move it afterwards, as show_message_dialog does.
  if (!widgets.entries.empty()) {
    gtk_widget_grab_focus(widgets.entries.front());
  } else if (GtkListBoxRow* row = widgets.list ? gtk_list_box_get_selected_row(GTK_LIST_BOX(widgets.list)) : nullptr) {
    gtk_widget_grab_focus(GTK_WIDGET(row));
  }
}

// Needs a dialog built with a list_label, since widgets.list is used without a check. A row that
// is not usable is added but not selected, whatever `select` says.
void add_dialog_row(const DialogWidgets& widgets, const DialogRow& row, bool select) {
  GtkWidget* item = row_widget(row);
  // A row added after show_dialog has missed its gtk_widget_show_all, so each row is shown here.
  gtk_widget_show_all(item);
  gtk_list_box_insert(GTK_LIST_BOX(widgets.list), item, -1);
  if (select && row.usable) {
    gtk_list_box_select_row(GTK_LIST_BOX(widgets.list), GTK_LIST_BOX_ROW(item));
    // Until the dialog is mapped the focus is left to show_dialog; afterwards a newly selected row
    // takes it itself.
    if (gtk_widget_get_mapped(widgets.dialog)) gtk_widget_grab_focus(item);
  }
}

// The index counts greyed rows too, so it matches the order in which rows were added: with one
// greyed row followed by the selected one, the result is 1. Without a list or a selection there is
// no index.
std::optional<size_t> selected_dialog_row(const DialogWidgets& widgets) {
  GtkListBoxRow* row = widgets.list ? gtk_list_box_get_selected_row(GTK_LIST_BOX(widgets.list)) : nullptr;
  if (!row) return std::nullopt;
  return size_t(gtk_list_box_row_get_index(row));
}

}  // namespace corvel
