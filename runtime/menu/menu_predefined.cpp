/*
 * Supplies the texts, shortcuts and actions of the predefined menu items. One switch table maps a
 * kind to its text and accelerator, and standard_text and standard_accelerator both read it, so a
 * menu label and its shortcut come from the same row. When an item is activated, run_predefined
 * first climbs from the activated widget to its window and then dispatches on the kind to a helper
 * or a direct GTK call. Nothing is remembered here between calls: the toggles ask the window for
 * its present state, and the window list is fetched anew each time.
 */
#include "runtime/menu/menu_predefined.h"

#include "runtime/image_pixbuf.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <vector>

#include "runtime/desktop/engine_texts.h"
#include "runtime/native_data.h"
#include "runtime/window/window_geometry.h"

namespace corvel {
namespace {

using K = PredefinedKind;

// A null accelerator means the item has no shortcut; the text is never null, only empty for an
// item without a label.
struct Standard {
  const char* text;
  const char* accelerator;
};

Standard standard(PredefinedKind kind) {
  switch (kind) {
    case K::Separator: return {"", nullptr};
    case K::Copy: return {engine_text_mark("_Copy"), "<Primary>c"};
    case K::Cut: return {engine_text_mark("Cu_t"), "<Primary>x"};
    case K::Paste: return {engine_text_mark("_Paste"), "<Primary>v"};
    case K::SelectAll: return {engine_text_mark("Select _All"), "<Primary>a"};
    case K::Undo: return {engine_text_mark("_Undo"), "<Primary>z"};
    case K::Redo: return {engine_text_mark("_Redo"), "<Primary><Shift>z"};
    // GNOME gives minimising, hiding and showing windows no keys of an application's own.
    case K::Minimize: return {engine_text_mark("_Minimize"), nullptr};
    case K::Maximize: return {engine_text_mark("Ma_ximize"), nullptr};
    case K::Fullscreen: return {engine_text_mark("_Fullscreen"), "F11"};
    case K::Hide: return {engine_text_mark("_Hide"), nullptr};
    case K::HideOthers: return {engine_text_mark("Hide _Others"), nullptr};
    case K::ShowAll: return {engine_text_mark("Show _All"), nullptr};
    case K::CloseWindow: return {engine_text_mark("_Close Window"), "<Primary>w"};
    case K::Quit: return {engine_text_mark("_Quit"), "<Primary>q"};
    case K::About: return {engine_text_mark("_About"), nullptr};
    case K::Services: return {engine_text_mark("Services"), nullptr};
    case K::BringAllToFront: return {engine_text_mark("Bring All to Front"), nullptr};
  }
  // Reached only by a value outside the cases above; it is then treated like a separator, so
  // callers can read text without a null check.
  return {"", nullptr};
}

// Editing goes to the focused widget: a web view runs the editing command in its page.
void edit(GtkWindow* window, PredefinedKind kind) {
  GtkWidget* focus = gtk_window_get_focus(window);
  // With no focused widget there is nothing to edit, and the command is dropped.
  if (!focus) return;
  if (WEBKIT_IS_WEB_VIEW(focus)) {
    const char* command = nullptr;
    switch (kind) {
      case K::Copy: command = WEBKIT_EDITING_COMMAND_COPY; break;
      case K::Cut: command = WEBKIT_EDITING_COMMAND_CUT; break;
      case K::Paste: command = WEBKIT_EDITING_COMMAND_PASTE; break;
      case K::SelectAll: command = WEBKIT_EDITING_COMMAND_SELECT_ALL; break;
      case K::Undo: command = WEBKIT_EDITING_COMMAND_UNDO; break;
      case K::Redo: command = WEBKIT_EDITING_COMMAND_REDO; break;
      default: return;
    }
    webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(focus), command);
    return;
  }
  const char* signal = nullptr;
  switch (kind) {
    case K::Copy: signal = "copy-clipboard"; break;
    case K::Cut: signal = "cut-clipboard"; break;
    case K::Paste: signal = "paste-clipboard"; break;
    default: break;
  }
  // Not every widget has these signals: a GtkLabel has "copy-clipboard" but no "cut-clipboard".
  // Emitting a name the type lacks makes GLib warn, so the lookup comes first. Undo and Redo leave
  // signal null and do nothing outside a web view.
  if (signal && g_signal_lookup(signal, G_OBJECT_TYPE(focus))) {
    g_signal_emit_by_name(focus, signal);
  } else if (kind == K::SelectAll && GTK_IS_EDITABLE(focus)) {
    // An end of -1 means the end of the text, so the whole content is selected.
    gtk_editable_select_region(GTK_EDITABLE(focus), 0, -1);
  }
}

// The application's own windows (those the runtime made), without menus and dialogs.
std::vector<GtkWindow*> app_windows() {
  std::vector<GtkWindow*> out;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    // WindowNative::of tells the runtime's windows from other toplevels, such as the popup windows
    // GTK creates for menus.
    if (WindowNative::of(GTK_WINDOW(l->data))) out.push_back(GTK_WINDOW(l->data));
  }
  // GTK hands over the list but no references to the windows in it, so only the list is freed and
  // the returned pointers are borrowed.
  g_list_free(all);
  return out;
}

void toggle_maximized(GtkWindow* window) {
  if (gtk_window_is_maximized(window)) {
    gtk_window_unmaximize(window);
  } else {
    maximize_with_current_hints(window);
  }
}

void toggle_fullscreen(GtkWindow* window) {
  // The GdkWindow exists only once the widget is realized; before that the state cannot be read
  // and the window counts as not fullscreen.
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN)) {
    gtk_window_unfullscreen(window);
  } else {
    gtk_window_fullscreen(window);
  }
}

// The page's icon; else the window's own icon; else the themed icon the program is known by,
// where the theme has it. GTK would otherwise show its missing-image picture.
void set_about_logo(GtkAboutDialog* dialog, GtkWindow* parent, const std::optional<Image>& icon) {
  constexpr int kLogoSize = 128;
  // A page icon that yields no pixbuf leaves logo null, so the window's icon is tried next.
  GdkPixbuf* logo = icon ? menu_pixbuf(*icon, kLogoSize) : nullptr;
  GdkPixbuf* window_icon = parent ? gtk_window_get_icon(parent) : nullptr;
  if (!logo && window_icon) {
    const int w = gdk_pixbuf_get_width(window_icon), h = gdk_pixbuf_get_height(window_icon);
    // The longer side becomes 128 and the proportions stay: 256x64 gives a scale of 0.5 and a
    // 128x32 logo. For a very thin icon such as 1000x2 the short side would truncate to 0, which
    // gdk-pixbuf rejects, hence the minimum of 1.
    const double scale = double(kLogoSize) / std::max(w, h);
    logo = gdk_pixbuf_scale_simple(window_icon, std::max(1, int(w * scale)), std::max(1, int(h * scale)),
                                   GDK_INTERP_BILINEAR);
  }
  if (logo) {
    gtk_about_dialog_set_logo(dialog, logo);
    // Both ways of making the logo give this function a reference of its own, while the dialog
    // takes another, so this one is released. The window's icon is borrowed and is not released.
    g_object_unref(logo);
    return;
  }
  const gchar* named = gtk_window_get_default_icon_name();
  if (!named || !gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), named)) {
    gtk_about_dialog_set_logo_icon_name(dialog, "application-x-executable");
  }
}

void show_about(GtkWindow* parent, const std::optional<AboutMetadata>& about) {
  GtkAboutDialog* dialog = GTK_ABOUT_DIALOG(gtk_about_dialog_new());
  if (parent) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  // Without metadata all fields are empty and GTK's defaults stay. This local copy also keeps the
  // strings alive while their c_str() pointers are passed on.
  AboutMetadata m = about.value_or(AboutMetadata{});
  if (m.name) gtk_about_dialog_set_program_name(dialog, m.name->c_str());
  if (m.version || m.short_version) {
    std::string version = m.version.value_or(*m.short_version);
    if (m.version && m.short_version && *m.short_version != *m.version) version += " (" + *m.short_version + ")";
    gtk_about_dialog_set_version(dialog, version.c_str());
  }
  if (m.authors) {
    std::vector<const char*> authors;
    for (const std::string& author : *m.authors) authors.push_back(author.c_str());
    // GTK reads the array up to a null entry. The pointers borrow from m.authors, which is enough
    // because the dialog copies the strings.
    authors.push_back(nullptr);
    gtk_about_dialog_set_authors(dialog, authors.data());
  }
  if (m.comments) gtk_about_dialog_set_comments(dialog, m.comments->c_str());
  if (m.copyright) gtk_about_dialog_set_copyright(dialog, m.copyright->c_str());
  if (m.license) gtk_about_dialog_set_license(dialog, m.license->c_str());
  if (m.website) gtk_about_dialog_set_website(dialog, m.website->c_str());
  if (m.website_label) gtk_about_dialog_set_website_label(dialog, m.website_label->c_str());
  if (m.credits) {
    const char* credits[] = {m.credits->c_str(), nullptr};
    gtk_about_dialog_add_credit_section(dialog, engine_text("Credits"), credits);
  }
  set_about_logo(dialog, parent, m.icon);
  // The dialog is not run modally: this function returns at once, and any response, closing
  // included, destroys the dialog.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(GTK_WIDGET(dialog));
}

}  // namespace

std::string standard_text(PredefinedKind kind, const std::optional<AboutMetadata>& about) {
  // Only a given name changes the label; otherwise About uses its table text like the other kinds.
  if (kind == K::About && about && about->name) {
    return engine_text_format("_About %s", about->name->c_str());
  }
  const char* text = standard(kind).text;
  return *text ? engine_text(text) : text;
}

std::optional<std::string> standard_accelerator(PredefinedKind kind) {
  const char* accelerator = standard(kind).accelerator;
  // A std::string must not be built from a null pointer, so a missing shortcut becomes nullopt
  // first.
  if (!accelerator) return std::nullopt;
  return std::string(accelerator);
}

GtkWindow* owner_window(GtkWidget* widget) {
  while (widget) {
    // The menu test must come before the window test and the parent step. A GtkMenu sits in a
    // popup window of its own, so following its parent would end at that popup. The attach widget
    // leads back instead: from a submenu to the item that opens it, then to the menu or bar
    // holding that item, and so on up to the window. A menu attached to nothing ends the loop with
    // null.
    if (GTK_IS_MENU(widget)) {
      widget = gtk_menu_get_attach_widget(GTK_MENU(widget));
    } else if (GTK_IS_WINDOW(widget)) {
      return GTK_WINDOW(widget);
    } else {
      widget = gtk_widget_get_parent(widget);
    }
  }
  return nullptr;
}

void run_predefined(PredefinedKind kind, GtkWidget* activated, const std::optional<AboutMetadata>& about,
                    const std::function<void()>& quit) {
  // May be null; the actions on a single window then do nothing, while About still opens, without
  // a parent.
  GtkWindow* window = owner_window(activated);
  switch (kind) {
    case K::Copy:
    case K::Cut:
    case K::Paste:
    case K::SelectAll:
    case K::Undo:
    case K::Redo:
      if (window) edit(window, kind);
      return;
    case K::Minimize:
      if (window) gtk_window_iconify(window);
      return;
    case K::Maximize:
      if (window) toggle_maximized(window);
      return;
    case K::Fullscreen:
      if (window) toggle_fullscreen(window);
      return;
    case K::Hide:
      if (window) gtk_widget_hide(GTK_WIDGET(window));
      return;
    case K::HideOthers:
      // With no owner window nothing matches the exception, so all of the runtime's windows are
      // hidden.
      for (GtkWindow* other : app_windows()) {
        if (other != window) gtk_widget_hide(GTK_WIDGET(other));
      }
      return;
    case K::ShowAll:
      for (GtkWindow* each : app_windows()) gtk_widget_show(GTK_WIDGET(each));
      return;
    case K::BringAllToFront:
      for (GtkWindow* each : app_windows()) gtk_window_present(each);
      return;
    case K::CloseWindow:
      // Acts like the user's own close request: "delete-event" is emitted and a handler can still
      // keep the window open, which destroying it directly would not allow.
      if (window) gtk_window_close(window);
      return;
    case K::Quit:
      // Calling an empty std::function throws, so a missing quit callback makes the item do
      // nothing.
      if (quit) quit();
      return;
    case K::About:
      show_about(window, about);
      return;
    case K::Separator:
    case K::Services:  // a system services menu exists only on macOS
      return;
  }
}

// The caller owns the returned reference and must release it.
GdkPixbuf* menu_pixbuf(const Image& image, int size) {
  GdkPixbuf* pixbuf = pixbuf_of(image);
  if (!pixbuf) return nullptr;
  // An image already of the asked size is passed on unscaled, together with its reference. Any
  // other is scaled to exactly size by size, whatever its proportions, and the unscaled pixbuf is
  // released.
  if (int(image.width()) == size && int(image.height()) == size) return pixbuf;
  GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, size, size, GDK_INTERP_BILINEAR);
  g_object_unref(pixbuf);
  return scaled;
}

}  // namespace corvel
