/*
 * Runs the certificate dialog through GTK signals, without a nested main loop, so
 * choose_certificate returns while the dialog is still open. One Choosing record, owned by the
 * dialog as object data, carries the state between the handlers. Adding from a file goes from
 * on_response through pick_file and on_file_response to load_file, which adds a row, asks for a
 * password or shows an error, and leaves the chooser open. Any other response ends the dialog and
 * hands over the choice. A row's index is also its certificate's index in candidates, so the two
 * lists must grow together.
 */
#include "runtime/dialogs/certificate_chooser.h"

#include "runtime/certificates/file_certificate.h"
#include "runtime/desktop/engine_texts.h"
#include "runtime/dialogs/dialog_layout.h"
#include "runtime/dialogs/secret_dialog.h"

namespace corvel {
namespace {

// GTK's own response ids are negative, so a positive one cannot be mistaken for OK, Cancel or the
// closing of the window.
constexpr int kAddFromFile = 1;

// Freed with the dialog, so a handler must not touch it once the dialog may be gone.
struct Choosing {
  DialogWidgets widgets;
  std::vector<UserCertificate> candidates;
  std::function<void(const UserCertificate&)> added;
  std::function<void(CertificateChoice)> chosen;
};

void forget(gpointer data) { delete static_cast<Choosing*>(data); }

// The format must hold exactly one %s and no other conversion, in translated texts too, as the
// compiler cannot check a format that is only known at run time.
std::string printed(const char* format, const std::string& value) {
  gchar* text = g_strdup_printf(format, value.c_str());
  std::string out = text;
  g_free(text);
  return out;
}

// The detail has one line each for issuer, expiry and origin; a certificate with an empty expiry
// gets only the first and last. An empty token means it came from a file, and its reference is
// then shown as the path.
DialogRow row_of(const UserCertificate& certificate) {
  DialogRow row;
  row.title = certificate.subject;
  row.detail = printed(engine_text("Issued by %s"), certificate.issuer);
  if (!certificate.expiry.empty())
    row.detail += "\n" + printed(certificate.expired ? engine_text("Expired on %s") : engine_text("Valid until %s"),
                                 certificate.expiry);
  row.detail += "\n" + (certificate.token.empty() ? printed(engine_text("From the file %s"), certificate.reference)
                                                  : printed(engine_text("On the token \u201c%s\u201d"), certificate.token));
  row.usable = !certificate.expired;
  return row;
}

// Keeps Select greyed while no row is selected. It has to run after everything that can change the
// selection.
void update_select_button(const Choosing& choosing) {
  GtkWidget* select = gtk_dialog_get_widget_for_response(GTK_DIALOG(choosing.widgets.dialog), GTK_RESPONSE_OK);
  gtk_widget_set_sensitive(select, selected_dialog_row(choosing.widgets).has_value());
}

void on_selected(GtkListBox*, GtkListBoxRow*, gpointer data) { update_select_button(*static_cast<Choosing*>(data)); }

// Does not wait for the user: the box destroys itself on any response, or with its parent. The
// text goes in through "%s", so a percent sign in a path or error message is not read as a
// conversion.
void show_error(GtkWindow* parent, const std::string& text) {
  GtkWidget* error = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
                                            engine_text("The certificate could not be added"));
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(error), "%s", text.c_str());
  g_signal_connect(error, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show_all(error);
}

// The reference decides what counts as the same certificate: adding a file already listed changes
// nothing and does not call added. Otherwise certificate and row are both appended, which keeps
// their indexes equal.
void add_candidate(Choosing& choosing, const UserCertificate& certificate) {
  for (const UserCertificate& known : choosing.candidates)
    if (known.reference == certificate.reference) return;
  choosing.candidates.push_back(certificate);
  add_dialog_row(choosing.widgets, row_of(certificate), true);
  if (choosing.added) choosing.added(certificate);
  update_select_button(choosing);
}

// Declared ahead because load_file and ask_file_password call each other until the file opens,
// fails for another reason or the user gives up.
void load_file(GtkWidget* dialog, const std::string& path, const char* password, bool retry);

// The file wants a password: asked, then the file is read with it (and asked again if wrong).
void ask_file_password(GtkWidget* dialog, const std::string& path, bool retry) {
  gchar* name = g_filename_display_basename(path.c_str());
  std::string message = printed(engine_text("The certificate file \u201c%s\u201d is protected by a password."), name);
  g_free(name);
  // The question goes with the chooser, its parent; so its answer never outlives it.
  ask_for_secret(GTK_WINDOW(dialog),
                                       {.title = engine_text("Certificate password"),
                                        .heading = retry ? engine_text("The password was not accepted.") : "",
                                        .message = message,
                                        .entry_label = engine_text("_Password"),
                                        .ok_label = engine_text("_Open")},
                                       [dialog, path](const char* password) {
                                         // A null password reads nothing and leaves the chooser as
                                         // it was.
                                         if (password) load_file(dialog, path, password, true);
                                       });
}

// Takes the state from the dialog's object data, so the callbacks leading here need to carry only
// the widget. The key must match the one set in choose_certificate.
void load_file(GtkWidget* dialog, const std::string& path, const char* password, bool retry) {
  auto* choosing = static_cast<Choosing*>(g_object_get_data(G_OBJECT(dialog), "corvel-certificate-chooser"));
  LoadedCertificateFile loaded = load_certificate_file(path, password);
  if (loaded.certificate) {
    add_candidate(*choosing, *loaded.certificate);
  } else if (loaded.needs_password) {
    // The first read passes no password and retry false, so the question has no heading; a read
    // with a wrong password passes retry true, and the next question says it was not accepted.
    ask_file_password(dialog, path, retry && password);
  } else {
    show_error(GTK_WINDOW(dialog), loaded.error);
  }
}

// The path is a copy of its own, taken before the file dialog is destroyed, and is freed here. It
// stays null on cancel, or when the selection has no local path, and then nothing is loaded.
void on_file_response(GtkDialog* files, gint response, gpointer dialog) {
  gchar* path = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(files)) : nullptr;
  gtk_widget_destroy(GTK_WIDGET(files));
  if (path) load_file(GTK_WIDGET(dialog), path, nullptr, false);
  g_free(path);
}

// The file chooser takes over the new filter's floating reference, so it is not released here.
void add_filter(GtkFileChooser* files, const char* name, std::initializer_list<const char*> patterns) {
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, name);
  for (const char* pattern : patterns) gtk_file_filter_add_pattern(filter, pattern);
  gtk_file_chooser_add_filter(files, filter);
}

// Destroyed along with the chooser, so the dialog pointer given to on_file_response is still valid
// when that handler runs.
void pick_file(GtkWidget* dialog) {
  GtkWidget* files = gtk_file_chooser_dialog_new(engine_text("Add a certificate"), GTK_WINDOW(dialog),
                                                 GTK_FILE_CHOOSER_ACTION_OPEN, engine_text("_Cancel"),
                                                 GTK_RESPONSE_CANCEL, engine_text("_Add"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(files), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(files), TRUE);
  // Patterns are matched with regard to case, hence both spellings; a name such as "a.Pem" appears
  // only under all files.
  add_filter(GTK_FILE_CHOOSER(files), engine_text("Certificates (PEM, PKCS#12)"),
             {"*.pem", "*.crt", "*.p12", "*.pfx", "*.PEM", "*.CRT", "*.P12", "*.PFX"});
  add_filter(GTK_FILE_CHOOSER(files), engine_text("All files"), {"*"});
  // The chooser would open on its recent files, where certificate files rarely are.
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(files), g_get_home_dir());
  g_signal_connect(files, "response", G_CALLBACK(on_file_response), dialog);
  gtk_widget_show_all(files);
}

// Every response but the add button ends the dialog; anything other than OK with a selected row
// gives an empty choice.
void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* choosing = static_cast<Choosing*>(data);
  if (response == kAddFromFile) {
    pick_file(GTK_WIDGET(dialog));
    return;
  }
  CertificateChoice choice;
  std::optional<size_t> row = selected_dialog_row(choosing->widgets);
  if (response == GTK_RESPONSE_OK && row && *row < choosing->candidates.size()) {
    choice.certificate = choosing->candidates[*row];
    GtkWidget* remember = choosing->widgets.check;
    choice.remember = remember && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(remember));
  }
  // The choice and the callback are taken out of the record first, since destroying the dialog can
  // free it. The callback runs last, when the dialog is already closed, and so may open another
  // one.
  std::function<void(CertificateChoice)> chosen = std::move(choosing->chosen);
  choosing->chosen = nullptr;
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (chosen) chosen(std::move(choice));
}

// Rows are made in the order of the candidates, which lets on_response use the selected row's
// index directly.
DialogLayout layout_of(const std::string& site, const std::vector<UserCertificate>& candidates, bool can_remember) {
  DialogLayout layout;
  layout.title = engine_text("Choose a certificate");
  layout.heading = engine_text("Choose a certificate");
  layout.message = printed(engine_text("The site %s asks for a certificate to sign you in."), site);
  if (candidates.empty()) layout.message += std::string(" ") + engine_text("No certificate was found; add one from a file.");
  layout.list_label = engine_text("C_ertificates");
  for (const UserCertificate& certificate : candidates) layout.rows.push_back(row_of(certificate));
  if (can_remember) layout.check = engine_text("_Remember for this site");
  layout.buttons = {{engine_text("_Add from file\u2026"), kAddFromFile},
                    {engine_text("_Cancel"), GTK_RESPONSE_CANCEL},
                    {engine_text("_Select"), GTK_RESPONSE_OK}};
  layout.default_response = GTK_RESPONSE_OK;
  layout.modal = true;
  return layout;
}

}  // namespace

GtkWidget* choose_certificate(GtkWindow* parent, const std::string& site, std::vector<UserCertificate> candidates,
                              bool can_remember, std::function<void(const UserCertificate&)> added,
                              std::function<void(CertificateChoice)> chosen) {
  // The layout reads the candidates, so it must be made before they are moved into the record.
  DialogLayout layout = layout_of(site, candidates, can_remember);
  auto* choosing = new Choosing{build_dialog(parent, layout), std::move(candidates), std::move(added), std::move(chosen)};
  GtkWidget* dialog = choosing->widgets.dialog;
  gtk_window_set_default_size(GTK_WINDOW(dialog), 440, -1);
  g_object_set_data_full(G_OBJECT(dialog), "corvel-certificate-chooser", choosing, forget);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), choosing);
  g_signal_connect(choosing->widgets.list, "row-selected", G_CALLBACK(on_selected), choosing);
  // Called by hand because a selection made while the dialog was being built came before
  // on_selected was connected.
  update_select_button(*choosing);
  show_dialog(choosing->widgets);
  return dialog;
}

}  // namespace corvel
