#include "runtime/webview/load_failure.h"

#include <nlohmann/json.hpp>

#include "runtime/webview/eval_script.h"
#include "runtime/log.h"
#include "runtime/native_data.h"
#include "runtime/url_check.h"

namespace corvel {
namespace {

constexpr const char* kTarget = "corvel_runtime_webkit";

// The address without its query and fragment.
std::string_view document_of(std::string_view url) { return url.substr(0, url.find_first_of("?#")); }

// Whether the page on show (the failed load never replaced it) is the same document as `page`.
bool showing_document(WebKitWebView* view, const std::string& page) {
  WebKitBackForwardListItem* item =
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view));
  const char* current = item ? webkit_back_forward_list_item_get_uri(item) : nullptr;
  return current && document_of(current) == document_of(page);
}

// Shows the handler's page, if it names one; true when the web engine's error page is not wanted.
// A failure page whose own retry failed is replaced where it stands, so failed retries do not pile
// up in the history.
bool replace_with_handler_page(WebKitWebView* view, const LoadFailure& failure) {
  WebviewNative* native = WebviewNative::of(view);
  if (!native || native->destroyed || !native->handlers.load_failed_handler) return false;
  std::optional<std::string> page = native->handlers.load_failed_handler(failure);
  if (!page) return false;
  log::debug(kTarget, "loading " + failure.url + " failed (" + failure.message + "); showing " + *page);
  if (showing_document(view, *page)) {
    evaluate_now(view, "location.replace(" +
                           nlohmann::json(*page).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")");
  } else {
    webkit_web_view_load_uri(view, page->c_str());
  }
  return true;
}

gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, gchar* failing_uri, GError* error, gpointer) {
  // A failure after the commit leaves a partly shown page, which stays as it is.
  if (event != WEBKIT_LOAD_STARTED || !failing_uri || !parses_as_url(failing_uri)) return FALSE;
  std::optional<LoadFailure::Kind> kind = load_failure_kind(error);
  if (!kind) return FALSE;
  LoadFailure failure;
  failure.kind = *kind;
  failure.url = failing_uri;
  failure.message = error ? error->message : "";
  return replace_with_handler_page(view, failure);
}

// Nothing here ever admits the certificate: the load fails whatever the handler answers.
gboolean on_tls_errors(WebKitWebView* view, gchar* failing_uri, GTlsCertificate*, GTlsCertificateFlags errors,
                       gpointer) {
  if (!failing_uri || !parses_as_url(failing_uri)) return FALSE;
  LoadFailure failure;
  failure.kind = LoadFailure::Kind::Tls;
  failure.url = failing_uri;
  failure.message = "the server's certificate was not accepted";
  failure.certificate_problems = certificate_problems(errors);
  return replace_with_handler_page(view, failure);
}

}  // namespace

std::optional<LoadFailure::Kind> load_failure_kind(const GError* error) {
  if (!error) return LoadFailure::Kind::Other;
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    switch (error->code) {
      case WEBKIT_NETWORK_ERROR_CANCELLED: return std::nullopt;
      case WEBKIT_NETWORK_ERROR_FAILED:
      case WEBKIT_NETWORK_ERROR_TRANSPORT: return LoadFailure::Kind::Network;
      default: return LoadFailure::Kind::Other;
    }
  }
  if (error->domain == WEBKIT_POLICY_ERROR) {
    if (error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) return std::nullopt;
    return LoadFailure::Kind::Other;
  }
  if (error->domain == WEBKIT_PLUGIN_ERROR && error->code == WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD) return std::nullopt;
  if (error->domain == G_IO_ERROR) {
    if (error->code == G_IO_ERROR_CANCELLED) return std::nullopt;
    if (error->code == G_IO_ERROR_NOT_FOUND) return LoadFailure::Kind::Other;  // a missing local file
    return LoadFailure::Kind::Network;
  }
  if (error->domain == G_RESOLVER_ERROR || error->domain == SOUP_SESSION_ERROR) return LoadFailure::Kind::Network;
  if (error->domain == G_TLS_ERROR) return LoadFailure::Kind::Tls;
  return LoadFailure::Kind::Other;
}

std::vector<LoadFailure::CertificateProblem> certificate_problems(GTlsCertificateFlags flags) {
  using P = LoadFailure::CertificateProblem;
  std::vector<P> problems;
  const std::pair<GTlsCertificateFlags, P> known[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, P::UnknownCa},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, P::BadIdentity},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, P::NotActivated},
      {G_TLS_CERTIFICATE_EXPIRED, P::Expired},
      {G_TLS_CERTIFICATE_REVOKED, P::Revoked},
      {G_TLS_CERTIFICATE_INSECURE, P::Insecure},
  };
  unsigned rest = flags;
  for (auto [flag, problem] : known) {
    if (flags & flag) problems.push_back(problem);
    rest &= ~static_cast<unsigned>(flag);
  }
  if (rest != 0 || problems.empty()) problems.push_back(P::Other);
  return problems;
}

void connect_load_failure_handler(WebKitWebView* view) {
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), nullptr);
}

}  // namespace corvel
