#include "runtime/dialogs/dialog_layout.h"

namespace corvel {
namespace {

GtkWidget* wrapped_label(const std::string& text) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 40);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  return label;
}

GtkWidget* heading_label(const std::string& text) {
  GtkWidget* label = wrapped_label(text);
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  pango_attr_list_insert(attributes, pango_attr_scale_new(PANGO_SCALE_LARGE));
  gtk_label_set_attributes(GTK_LABEL(label), attributes);
  pango_attr_list_unref(attributes);
  return label;
}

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

void add_form(GtkBox* area, const DialogLayout& layout, DialogWidgets& widgets) {
  if (layout.entries.empty() && layout.check.empty()) return;
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  int row = 0;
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
  gtk_dialog_set_default_response(GTK_DIALOG(widgets.dialog), layout.default_response);
  GtkBox* area = GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(widgets.dialog)));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(area, 12);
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
  add_form(text, layout, widgets);
  return widgets;
}

void show_dialog(const DialogWidgets& widgets) {
  gtk_widget_show_all(widgets.dialog);
  if (!widgets.entries.empty()) gtk_widget_grab_focus(widgets.entries.front());
}

}  // namespace corvel
