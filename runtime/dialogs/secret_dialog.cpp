/*
 * Asks for one secret in the shared layout and passes the typed text to a callback, or null for
 * any response but OK. The callback waits in an Asking that is attached to the dialog and freed
 * with it. A caller may destroy the returned dialog to withdraw the question, and the callback is
 * then not called.
 */
#include "runtime/dialogs/secret_dialog.h"

#include "runtime/desktop/engine_texts.h"
#include "runtime/dialogs/dialog_layout.h"

namespace corvel {
namespace {

struct Asking {
  DialogWidgets widgets;
  SecretAnswer answer;
};

void forget(gpointer data) { delete static_cast<Asking*>(data); }

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* asking = static_cast<Asking*>(data);
  GtkEntry* entry = GTK_ENTRY(asking->widgets.entries.front());
  SecretAnswer answer = std::move(asking->answer);
  // Emptied before the call, so a further response finds no callback to run.
  asking->answer = nullptr;
  // The text belongs to the entry and is cleared right after the call: a callback that needs it
  // longer must copy it.
  if (answer) answer(response == GTK_RESPONSE_OK ? gtk_entry_get_text(entry) : nullptr);
  // GTK's entry buffer overwrites the text it lets go of.
  gtk_entry_set_text(entry, "");
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

GtkWidget* ask_for_secret(GtkWindow* parent, const SecretQuestion& question, SecretAnswer answer) {
  DialogLayout layout;
  layout.title = question.title;
  layout.heading = question.heading;
  layout.message = question.message;
  layout.entries = {{question.entry_label, true}};
  layout.buttons = {{engine_text("_Cancel"), GTK_RESPONSE_CANCEL}, {question.ok_label, GTK_RESPONSE_OK}};
  layout.default_response = GTK_RESPONSE_OK;
  layout.modal = true;
  auto* asking = new Asking{build_dialog(parent, layout), std::move(answer)};
  GtkWidget* dialog = asking->widgets.dialog;
  g_object_set_data_full(G_OBJECT(dialog), "corvel-secret-question", asking, forget);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), asking);
  show_dialog(asking->widgets);
  return dialog;
}

}  // namespace corvel
