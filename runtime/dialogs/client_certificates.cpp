#include "runtime/dialogs/client_certificates.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/certificates/certificate_choices.h"
#include "runtime/certificates/file_certificate.h"
#include "runtime/certificates/token_certificates.h"
#include "runtime/desktop/engine_texts.h"
#include "runtime/dialogs/certificate_chooser.h"
#include "runtime/dialogs/dialog_layout.h"
#include "runtime/dialogs/secret_dialog.h"
#include "runtime/log.h"
#include "runtime/native_data.h"
#include "runtime/webview/client_certificate_refusal.h"

namespace corvel {
namespace {

constexpr const char* kTarget = "corvel_runtime_webkit";

// The requests of one site waiting for the user's answer: the first asked, the rest (the
// page's other connections) take the same answer.
struct Waiting {
  std::vector<WebKitAuthenticationRequest*> requests;  // references of ours
  GtkWidget* dialog = nullptr;
};

// What this process knows of the sites that asked; main thread only.
struct Session {
  std::vector<UserCertificate> files;              // added from files
  std::map<std::string, UserCertificate> chosen;   // site -> the certificate it is answered with
  std::set<std::string> refused;                   // sites that refused what they were given
  std::map<std::string, Waiting> waiting;          // site -> the requests waiting for the user
  std::set<std::string> asked_again;               // sites whose page was loaded again for a lost question
};

Session& session() {
  static Session* state = new Session;
  return *state;
}

std::string site_of(WebKitAuthenticationRequest* request) {
  return std::string(webkit_authentication_request_get_host(request)) + ":" +
         std::to_string(webkit_authentication_request_get_port(request));
}

std::optional<std::filesystem::path> data_directory_of(WebKitWebView* view) {
  WebviewNative* native = WebviewNative::of(view);
  if (!native) return std::nullopt;
  return native->handlers.attributes.data_directory;
}

void present(WebKitWebView* view, WebKitAuthenticationRequest* request, const UserCertificate& certificate) {
  // Not kept by the web engine: each request comes here, so a refused one can be replaced.
  WebKitCredential* credential =
      webkit_credential_new_for_certificate(certificate.certificate, WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
  webkit_authentication_request_authenticate(request, credential);
  webkit_credential_free(credential);
  if (WebviewNative* native = WebviewNative::of(view)) native->main_load.certificate_presented = true;
}

void on_request_cancelled(WebKitAuthenticationRequest* request, gpointer);

// Answers every request of the site that waits; none goes on without a certificate.
void answer_waiting(WebKitWebView* view, const std::string& site, const std::optional<UserCertificate>& certificate) {
  auto found = session().waiting.find(site);
  if (found == session().waiting.end()) return;
  std::vector<WebKitAuthenticationRequest*> requests = std::move(found->second.requests);
  session().waiting.erase(found);
  for (WebKitAuthenticationRequest* request : requests) {
    g_signal_handlers_disconnect_by_func(request, gpointer(on_request_cancelled), nullptr);
    if (certificate) {
      present(view, request, *certificate);
    } else {
      // Going on without one lets the server say no, and the load fail as it should; a
      // cancelled request would leave the load waiting.
      webkit_authentication_request_authenticate(request, nullptr);
    }
    g_object_unref(request);
  }
}

void remember(WebKitWebView* view, const std::string& site, const UserCertificate& certificate) {
  std::optional<std::filesystem::path> directory = data_directory_of(view);
  if (!directory) return;
  CertificateChoices choices = read_certificate_choices(*directory);
  choices[site] = certificate.reference;
  std::string error;
  if (!write_certificate_choices(*directory, choices, error))
    log::warn(kTarget, "the certificate for " + site + " could not be remembered: " + error);
}

void on_chosen(WebKitWebView* view, const std::string& site, CertificateChoice choice) {
  if (choice.certificate) {
    session().chosen[site] = *choice.certificate;
    session().refused.erase(site);
    if (choice.remember) remember(view, site, *choice.certificate);
  }
  answer_waiting(view, site, choice.certificate);
}

void open_chooser(WebKitWebView* view, const std::string& site, std::vector<UserCertificate> candidates) {
  auto found = session().waiting.find(site);
  if (found == session().waiting.end()) {
    // The web engine gave up its question while the certificates were read (a connection it
    // opened ahead of the page's, then dropped), and the page's load then waits for good without
    // asking again: the page is loaded anew, once, so that its own connection asks.
    log::debug(kTarget, "the web engine no longer waits for a certificate for " + site);
    WebviewNative* native = WebviewNative::of(view);
    if (native && !native->destroyed && webkit_web_view_is_loading(view) && !native->main_load.committed &&
        session().asked_again.insert(site).second) {
      webkit_web_view_reload(view);
    }
    return;
  }
  session().asked_again.erase(site);
  for (const UserCertificate& file : session().files) candidates.push_back(file);
  found->second.dialog = choose_certificate(
      window_of(GTK_WIDGET(view)), site, std::move(candidates), data_directory_of(view).has_value(),
      [](const UserCertificate& added) { session().files.push_back(added); },
      [view, site](CertificateChoice choice) {
        if (auto waiting = session().waiting.find(site); waiting != session().waiting.end())
          waiting->second.dialog = nullptr;
        on_chosen(view, site, std::move(choice));
      });
}

// The remembered certificate, when it is still there: among those found, or its file.
std::optional<UserCertificate> remembered(const std::string& reference, const std::vector<UserCertificate>& found) {
  for (const UserCertificate& certificate : found)
    if (certificate.reference == reference) return certificate;
  for (const UserCertificate& file : session().files)
    if (file.reference == reference) return file;
  if (reference.empty() || reference.front() != '/') return std::nullopt;
  LoadedCertificateFile loaded = load_certificate_file(reference, nullptr);
  if (!loaded.certificate) return std::nullopt;
  session().files.push_back(*loaded.certificate);
  return loaded.certificate;
}

// With the certificates of the tokens in hand: the remembered one answers, else the user picks.
void decide(WebKitWebView* view, const std::string& site, std::vector<UserCertificate> found) {
  if (!session().refused.count(site)) {
    std::optional<std::filesystem::path> directory = data_directory_of(view);
    CertificateChoices choices = directory ? read_certificate_choices(*directory) : CertificateChoices{};
    if (auto choice = choices.find(site); choice != choices.end()) {
      if (std::optional<UserCertificate> certificate = remembered(choice->second, found)) {
        session().chosen[site] = *certificate;
        answer_waiting(view, site, certificate);
        return;
      }
      // Gone, or a file that wants its password again: the user picks.
      log::info(kTarget, "the certificate remembered for " + site + " cannot be used as it is; asking");
    }
  }
  open_chooser(view, site, std::move(found));
}

// Reading the tokens off the main thread, then deciding on it.
struct Listing {
  WebKitWebView* view;  // a reference of ours
  std::string site;
};

void list_in_thread(GTask* task, gpointer, gpointer, GCancellable*) {
  g_task_return_pointer(task, new std::vector<UserCertificate>(token_certificates()),
                        [](gpointer found) { delete static_cast<std::vector<UserCertificate>*>(found); });
}

void on_listed(GObject*, GAsyncResult* result, gpointer data) {
  auto* listing = static_cast<Listing*>(data);
  auto* found = static_cast<std::vector<UserCertificate>*>(g_task_propagate_pointer(G_TASK(result), nullptr));
  WebviewNative* native = WebviewNative::of(listing->view);
  if (native && !native->destroyed) {
    decide(listing->view, listing->site, found ? std::move(*found) : std::vector<UserCertificate>{});
  } else {
    answer_waiting(listing->view, listing->site, std::nullopt);
  }
  delete found;
  g_object_unref(listing->view);
  delete listing;
}

void list_and_decide(WebKitWebView* view, const std::string& site) {
  auto* listing = new Listing{WEBKIT_WEB_VIEW(g_object_ref(view)), site};
  GTask* task = g_task_new(nullptr, nullptr, on_listed, listing);
  g_task_run_in_thread(task, list_in_thread);
  g_object_unref(task);
}

// The web engine gave up on a waiting request (the load was stopped).
void on_request_cancelled(WebKitAuthenticationRequest* request, gpointer) {
  for (auto site = session().waiting.begin(); site != session().waiting.end(); ++site) {
    auto& requests = site->second.requests;
    for (auto at = requests.begin(); at != requests.end(); ++at) {
      if (*at != request) continue;
      requests.erase(at);
      g_signal_handlers_disconnect_by_func(request, gpointer(on_request_cancelled), nullptr);
      g_object_unref(request);
      if (requests.empty()) {
        GtkWidget* dialog = site->second.dialog;
        session().waiting.erase(site);
        if (dialog) gtk_widget_destroy(dialog);
      }
      return;
    }
  }
}

void ask_for_certificate(WebKitWebView* view, WebKitAuthenticationRequest* request) {
  const std::string site = site_of(request);
  log::debug(kTarget, "a certificate is asked for " + site);
  if (auto chosen = session().chosen.find(site); chosen != session().chosen.end()) {
    present(view, request, chosen->second);
    return;
  }
  const bool first = !session().waiting.count(site);
  g_object_ref(request);
  g_signal_connect(request, "cancelled", G_CALLBACK(on_request_cancelled), nullptr);
  session().waiting[site].requests.push_back(request);
  if (first) list_and_decide(view, site);
}

// The web engine names the token by its label and its PKCS#11 URI, "label (pkcs11:...)"; the
// label is what the user knows it by.
std::string token_name(WebKitAuthenticationRequest* request) {
  const char* realm = webkit_authentication_request_get_realm(request);
  std::string name = realm ? realm : "";
  if (size_t uri = name.find(" (pkcs11:"); uri != std::string::npos) name.erase(uri);
  name.erase(0, name.find_first_not_of(' '));
  name.erase(name.find_last_not_of(' ') + 1);
  return name.empty() ? site_of(request) : name;
}

SecretQuestion pin_question(WebKitAuthenticationRequest* request) {
  SecretQuestion question{.title = engine_text("Token PIN"),
                          .entry_label = engine_text("_PIN"),
                          .ok_label = engine_text("_Unlock")};
  const GTlsPasswordFlags flags = webkit_authentication_request_get_certificate_pin_flags(request);
  if (flags & G_TLS_PASSWORD_RETRY) question.heading = engine_text("The PIN was not accepted.");
  gchar* text = g_strdup_printf(engine_text("Enter the PIN of \u201c%s\u201d to use its certificate."),
                                token_name(request).c_str());
  question.message = text;
  g_free(text);
  if (flags & G_TLS_PASSWORD_FINAL_TRY) {
    question.message += std::string(" ") + engine_text("This is the last try: a wrong PIN now locks the token.");
  } else if (flags & G_TLS_PASSWORD_MANY_TRIES) {
    question.message += std::string(" ") + engine_text("Only a few tries are left before the token locks.");
  }
  return question;
}

void on_pin_request_cancelled(WebKitAuthenticationRequest*, gpointer dialog) {
  log::debug(kTarget, "the web engine gave up asking for a PIN");
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// The request the PIN dialog answers; the dialog holds it, and the web engine giving up on it
// closes the dialog.
struct PinAsking {
  WebKitAuthenticationRequest* request;  // a reference of ours
  gulong cancelled_handler = 0;
};

void ask_for_pin(WebKitWebView* view, WebKitAuthenticationRequest* request) {
  log::debug(kTarget, "a PIN is asked for " + site_of(request) + " (flags " +
                          std::to_string(webkit_authentication_request_get_certificate_pin_flags(request)) + ")");
  auto asking = std::make_shared<PinAsking>(PinAsking{WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(request))});
  GtkWidget* dialog = ask_for_secret(window_of(GTK_WIDGET(view)), pin_question(request),
                                     [asking](const char* pin) {
                                       g_signal_handler_disconnect(asking->request, asking->cancelled_handler);
                                       asking->cancelled_handler = 0;
                                       if (pin) {
                                         // WebKit copies the PIN; the entry it came from is cleared next.
                                         WebKitCredential* credential = webkit_credential_new_for_certificate_pin(
                                             pin, WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
                                         webkit_authentication_request_authenticate(asking->request, credential);
                                         webkit_credential_free(credential);
                                       } else {
                                         webkit_authentication_request_authenticate(asking->request, nullptr);
                                       }
                                     });
  asking->cancelled_handler = g_signal_connect(request, "cancelled", G_CALLBACK(on_pin_request_cancelled), dialog);
  g_object_set_data_full(G_OBJECT(dialog), "corvel-pin-request", new std::shared_ptr<PinAsking>(asking),
                         [](gpointer data) {
                           auto* held = static_cast<std::shared_ptr<PinAsking>*>(data);
                           if ((*held)->cancelled_handler)
                             g_signal_handler_disconnect((*held)->request, (*held)->cancelled_handler);
                           g_object_unref((*held)->request);
                           delete held;
                         });
}

gboolean on_authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer) {
  switch (webkit_authentication_request_get_scheme(request)) {
    case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_REQUESTED: ask_for_certificate(view, request); return TRUE;
    case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED: ask_for_pin(view, request); return TRUE;
    default: return FALSE;
  }
}

// A site that refused the certificate it was given is asked about anew next time.
gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, gchar* failing_uri, GError* error, gpointer) {
  WebviewNative* native = WebviewNative::of(view);
  // The server's alert, or (TLS 1.3) the connection it closed after the certificate was presented.
  const bool presented = native && native->main_load.certificate_presented;
  const bool stopped = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ||
                       g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
  const bool broken = error && !stopped && (error->domain == G_IO_ERROR || error->domain == WEBKIT_NETWORK_ERROR);
  if (!failing_uri || !presented || !(is_client_certificate_refusal(error) || broken)) return FALSE;
  GUri* uri = g_uri_parse(failing_uri, G_URI_FLAGS_NONE, nullptr);
  if (!uri) return FALSE;
  int port = g_uri_get_port(uri);
  const std::string site = std::string(g_uri_get_host(uri) ? g_uri_get_host(uri) : "") + ":" +
                           std::to_string(port > 0 ? port : 443);
  g_uri_unref(uri);
  session().chosen.erase(site);
  session().refused.insert(site);
  return FALSE;
}

}  // namespace

void answer_client_certificate_requests(WebKitWebView* view) {
  g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), nullptr);
  // Connected before the load-failure handler, which takes failures up and ends the signal.
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
}

}  // namespace corvel
