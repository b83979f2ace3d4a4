/*
 * Builds the sign-in dialog, shows it and turns the way it closes into a reply to the web engine's
 * request. One heap-allocated Asking, attached to the dialog as object data, carries the request,
 * the widgets and a weak reference to the view from callback to callback, and is freed with the
 * dialog. A response answers or cancels the request and then destroys the dialog; the request's
 * own "cancelled" signal destroys it with no reply.
 */
#include "runtime/dialogs/credentials_dialog.h"

#include "runtime/dialogs/dialog_layout.h"
#include "runtime/webview/load_failure.h"

namespace corvel {
namespace {

struct Asking {
  WebKitAuthenticationRequest* request;  // a reference of ours
  DialogWidgets widgets;
  gulong cancelled_handler = 0;
  GWeakRef view;  // the view may go while the dialog is up
};

// Runs when the dialog object goes, whichever way it was closed. A nonzero cancelled_handler means
// that no response came; it must be disconnected before the request is released, because it holds
// a bare pointer to the dialog.
void forget(gpointer data) {
  auto* asking = static_cast<Asking*>(data);
  if (asking->cancelled_handler) g_signal_handler_disconnect(asking->request, asking->cancelled_handler);
  g_object_unref(asking->request);
  g_weak_ref_clear(&asking->view);
  delete asking;
}

const char* text_of(GtkWidget* entry) { return gtk_entry_get_text(GTK_ENTRY(entry)); }

// Without a remember label the dialog has no check box, and the credential is for the session.
WebKitCredentialPersistence persistence(const Asking& asking) {
  GtkWidget* remember = asking.widgets.check;
  return remember && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(remember)) ? WEBKIT_CREDENTIAL_PERSISTENCE_PERMANENT
                                                                              : WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION;
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* asking = static_cast<Asking*>(data);
  // Disconnected before the request is answered, so that a "cancelled" signal from here on cannot
  // destroy the dialog while its entries are being read. The zero keeps forget from disconnecting
  // a second time.
  g_signal_handler_disconnect(asking->request, asking->cancelled_handler);
  asking->cancelled_handler = 0;
  if (response == GTK_RESPONSE_OK) {
    const std::vector<GtkWidget*>& entries = asking->widgets.entries;
    // Entry 0 is the user name and entry 1 the password, the order in which layout_of lists them.
    WebKitCredential* credential = webkit_credential_new(text_of(entries[0]), text_of(entries[1]), persistence(*asking));
    webkit_authentication_request_authenticate(asking->request, credential);
    webkit_credential_free(credential);
  } else {
    webkit_authentication_request_cancel(asking->request);
    // Cancel, Escape and the window frame's close all leave the load without its page.
    if (auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&asking->view))) {
      // g_weak_ref_get gave a strong reference, released below, or null when the view has gone and
      // no load is left to decline.
      decline_credentials(view, asking->request);
      g_object_unref(view);
    }
  }
  // Comes last: destroying the dialog can free `asking` through forget.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// The web engine gave up on the request (the load was stopped): the question is moot.
void on_request_cancelled(WebKitAuthenticationRequest*, gpointer dialog) { gtk_widget_destroy(GTK_WIDGET(dialog)); }

DialogLayout layout_of(const CredentialsQuestion& question) {
  DialogLayout layout;
  layout.title = question.title;
  layout.message = question.message;
  layout.entries = {{question.user_label, false}, {question.password_label, true}};
  layout.check = question.remember_label;
  layout.buttons = {{question.cancel_label, GTK_RESPONSE_CANCEL}, {question.sign_in_label, GTK_RESPONSE_OK}};
  layout.default_response = GTK_RESPONSE_OK;
  layout.modal = true;
  return layout;
}

}  // namespace

// Returns at once; the reply is given later from the main loop, so the request is kept alive by a
// reference of its own until forget.
void ask_for_credentials(WebKitWebView* view, WebKitAuthenticationRequest* request, const CredentialsQuestion& question) {
  auto* asking = new Asking{WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(request)),
                            build_dialog(window_of(GTK_WIDGET(view)), layout_of(question))};
  g_weak_ref_init(&asking->view, view);
  GtkWidget* dialog = asking->widgets.dialog;
  asking->cancelled_handler = g_signal_connect(request, "cancelled", G_CALLBACK(on_request_cancelled), dialog);
  g_object_set_data_full(G_OBJECT(dialog), "corvel-credentials-request", asking, forget);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), asking);
  show_dialog(asking->widgets);
}

}  // namespace corvel
