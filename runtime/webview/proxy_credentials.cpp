/*
 * Asks the user for a name and password in a dialog when a proxy demands them, and passes the
 * answer to WebKit. `on_authenticate` builds the dialog and ties an `Asking` record to it; either
 * the user's response or WebKit's own cancellation destroys the dialog. That destruction leads to
 * `forget`, the one place where the record and its request reference are released.
 */
#include "runtime/webview/proxy_credentials.h"

#include <gtk/gtk.h>

#include <string>

namespace corvel {
namespace {

// What the dialog's callbacks need. It belongs to the dialog, and the two entries are plain
// pointers to widgets inside that dialog, valid only as long as it is.
struct Asking {
  WebKitAuthenticationRequest* request;  // a reference of ours
  GtkWidget* user;
  GtkWidget* password;
  // Zero means that no handler is connected, which is how `forget` knows whether to disconnect
  // one.
  gulong cancelled_handler = 0;
};

// When WebKit cancelled the request, the handler is still connected and is removed here; after a
// response it is already gone.
void forget(gpointer data) {
  auto* asking = static_cast<Asking*>(data);
  if (asking->cancelled_handler) g_signal_handler_disconnect(asking->request, asking->cancelled_handler);
  g_object_unref(asking->request);
  delete asking;
}

// Closed any other way than by its Sign In button, the request is cancelled.
void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* asking = static_cast<Asking*>(data);
  // Disconnected first, so that a "cancelled" signal raised while answering cannot destroy the
  // dialog in the middle of this function.
  g_signal_handler_disconnect(asking->request, asking->cancelled_handler);
  // Keeps `forget` from disconnecting the same handler twice.
  asking->cancelled_handler = 0;
  if (response == GTK_RESPONSE_OK) {
    WebKitCredential* credential =
        webkit_credential_new(gtk_entry_get_text(GTK_ENTRY(asking->user)), gtk_entry_get_text(GTK_ENTRY(asking->password)),
                              WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
    webkit_authentication_request_authenticate(asking->request, credential);
    webkit_credential_free(credential);
  } else {
    webkit_authentication_request_cancel(asking->request);
  }
  // Comes last because it can free `asking` through `forget`; nothing may use the record
  // afterwards.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// The web engine gave up on the request (the load was stopped): the question is moot.
void on_request_cancelled(WebKitAuthenticationRequest*, gpointer dialog) { gtk_widget_destroy(GTK_WIDGET(dialog)); }

// For host "proxy", port 8080, realm "Office" and a retry, the text names the server as
// proxy:8080, adds the realm in quotation marks, and ends with the sentence about the last ones. A
// null or empty realm is left out.
std::string question(WebKitAuthenticationRequest* request) {
  std::string text = "The proxy server " + std::string(webkit_authentication_request_get_host(request)) + ":" +
                     std::to_string(webkit_authentication_request_get_port(request)) +
                     " asks for a user name and password";
  const char* realm = webkit_authentication_request_get_realm(request);
  if (realm && *realm) text += " for \u201c" + std::string(realm) + "\u201d";
  text += ".";
  if (webkit_authentication_request_is_retry(request)) text += " The last ones were not accepted.";
  return text;
}

// Adds a label and its entry as one grid row and returns the entry, which the grid owns. With
// `visible` false the typed text is masked.
GtkWidget* labelled_entry(GtkGrid* grid, int row, const char* label_text, bool visible) {
  GtkWidget* label = gtk_label_new_with_mnemonic(label_text);
  gtk_widget_set_halign(label, GTK_ALIGN_END);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_visibility(GTK_ENTRY(entry), visible);
  // Enter in the field triggers the dialog's default response, which the caller sets to Sign In.
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_widget_set_hexpand(entry, TRUE);
  // Lets the underlined letter in the label move the focus to this entry.
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry);
  gtk_grid_attach(grid, label, 0, row, 1, 1);
  gtk_grid_attach(grid, entry, 1, row, 1, 1);
  return entry;
}

gboolean on_authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer) {
  // Sign-in requests from websites are left to WebKit's default handling.
  if (!webkit_authentication_request_is_for_proxy(request)) return FALSE;
  // For a view outside any window this returns a widget that is not a window, hence the check
  // before it is used as the parent.
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      "Proxy sign-in", GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
      GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), "_Cancel", GTK_RESPONSE_CANCEL, "_Sign In",
      GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(GTK_BOX(area), 12);
  GtkWidget* text = gtk_label_new(question(request).c_str());
  gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(text), 40);
  gtk_label_set_xalign(GTK_LABEL(text), 0);
  gtk_box_pack_start(GTK_BOX(area), text, FALSE, FALSE, 0);
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  gtk_box_pack_start(GTK_BOX(area), grid, FALSE, FALSE, 0);

  // The extra reference keeps the request usable after this handler returns, while the dialog is
  // still open.
  auto* asking = new Asking{WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(request)),
                            labelled_entry(GTK_GRID(grid), 0, "_User name", true),
                            labelled_entry(GTK_GRID(grid), 1, "_Password", false)};
  asking->cancelled_handler = g_signal_connect(request, "cancelled", G_CALLBACK(on_request_cancelled), dialog);
  // From here the dialog owns the record and calls `forget` on it when it is finalized.
  g_object_set_data_full(G_OBJECT(dialog), "corvel-proxy-request", asking, forget);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), asking);
  gtk_widget_show_all(dialog);
  gtk_widget_grab_focus(asking->user);
  // TRUE tells WebKit that the answer will follow, from `on_response`.
  return TRUE;
}

}  // namespace

void ask_for_proxy_credentials(WebKitWebView* view) {
  g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), nullptr);
}

}  // namespace corvel
