/*
 * Shows a message or a question in the shared layout and answers with the index of the button
 * pressed. The indices serve as response ids, from 0 up, while GTK's own ids are negative, so a
 * range check tells a button from any other way of closing. One Pending on the heap is shared by
 * the "response" and "destroy" handlers; the first to run disconnects both and frees it.
 */
#include "runtime/dialogs/message_dialog.h"

#include <memory>
#include <string>

#include "runtime/desktop/engine_texts.h"
#include "runtime/dialogs/dialog_layout.h"

namespace corvel {
namespace {

// A warning or an error has its own icon. For information the buttons decide: none of the caller's
// own makes it a plain message, any makes it a question.
const char* icon_for(const MessageRequest& request) {
  switch (request.level) {
    case MessageRequest::Level::warning: return "dialog-warning";
    case MessageRequest::Level::error: return "dialog-error";
    case MessageRequest::Level::info: break;
  }
  return request.buttons.empty() ? "dialog-information" : "dialog-question";
}

// A page's text is shown as written: an underscore is not a mnemonic.
std::string literal_label(const std::string& text) {
  // "save_as" becomes "save__as", which GTK shows with a single underscore.
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '_') out += '_';
  }
  return out;
}

struct Pending {
  DesktopAnswer<std::optional<size_t>> answer;
  size_t buttons = 0;
};

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  // Answered once: the dialog's destruction must not answer again.
  g_signal_handlers_disconnect_matched(dialog, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, data);
  // The dialog is closed before the answer runs. Coming from on_destroy, where destruction is
  // already under way, this call does nothing.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  std::optional<size_t> pressed;
  // With two buttons, 0 and 1 are presses; GTK_RESPONSE_DELETE_EVENT (-4) leaves `pressed` empty.
  if (response >= 0 && static_cast<size_t>(response) < pending->buttons) pressed = static_cast<size_t>(response);
  pending->answer(pressed);
}

// Destroyed with its window before any response.
void on_destroy(GtkWidget* dialog, gpointer data) { on_response(GTK_DIALOG(dialog), GTK_RESPONSE_NONE, data); }

}  // namespace

void show_message_dialog(GtkWindow* parent, const MessageRequest& request, DesktopAnswer<std::optional<size_t>> answer) {
  DialogLayout layout{.title = request.title, .heading = request.title, .message = request.message, .modal = true};
  layout.icon = icon_for(request);
  if (request.buttons.empty()) {
    layout.buttons.push_back({engine_text("_OK"), 0});
  } else {
    for (size_t i = 0; i < request.buttons.size(); ++i) {
      layout.buttons.push_back({literal_label(request.buttons[i]), static_cast<int>(i)});
    }
  }
  // The last button is the default: index 2 of three, or 0 for the lone OK.
  layout.default_response = static_cast<int>(layout.buttons.size()) - 1;
  DialogWidgets widgets = build_dialog(parent, layout);
  // Counts the layout's buttons, not the request's: with the OK added above the count is 1, so
  // pressing it answers 0 and not nothing.
  auto* pending = new Pending{std::move(answer), layout.buttons.size()};
  g_signal_connect(widgets.dialog, "response", G_CALLBACK(on_response), pending);
  g_signal_connect(widgets.dialog, "destroy", G_CALLBACK(on_destroy), pending);
  show_dialog(widgets);
  // With neither entries nor a list, show_dialog has focused nothing.
  if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(widgets.dialog), layout.default_response)) {
    gtk_widget_grab_focus(button);
  }
}

}  // namespace corvel
