#pragma once
// A question for one secret (a token's PIN, a certificate file's password) in a dialog of the
// shared layout: a message, one password entry with the focus, Cancel and OK. The typed text is
// handed over once and cleared from the entry right after, so the dialog keeps none of it.
#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace corvel {

struct SecretQuestion {
  std::string title;
  std::string heading;  // a warning above the message (the last one was wrong); none when empty
  std::string message;
  std::string entry_label;  // with a mnemonic
  std::string ok_label;     // with a mnemonic
};

// `answer` gets the secret, or null when the dialog was cancelled or closed; the text is valid
// only during the call. The dialog (returned, shown, destroyed after the answer) may be destroyed
// by the caller before it is answered: `answer` is then not called.
using SecretAnswer = std::function<void(const char* secret)>;
GtkWidget* ask_for_secret(GtkWindow* parent, const SecretQuestion& question, SecretAnswer answer);

}  // namespace corvel
