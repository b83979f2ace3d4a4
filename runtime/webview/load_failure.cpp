#include "runtime/webview/load_failure.h"

#include <nlohmann/json.hpp>

#include "runtime/webview/client_certificate_refusal.h"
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

// The address of the page on show, which a failed load leaves in place.
std::string shown_url(WebKitWebView* view) {
  WebKitBackForwardListItem* item =
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view));
  const char* current = item ? webkit_back_forward_list_item_get_uri(item) : nullptr;
  return current ? current : "";
}

// Shows the handler's page, if it names one; true when the web engine's error page is not wanted.
// A failure page whose own retry failed is replaced where it stands, so failed retries do not pile
// up in the history. A failure nobody takes up is logged: WebKit shows nothing for some of them.
bool replace_with_handler_page(WebKitWebView* view, LoadFailure failure) {
  WebviewNative* native = WebviewNative::of(view);
  if (!native || native->destroyed) return false;
  failure.shown_url = shown_url(view);
  std::optional<std::string> page;
  if (native->handlers.load_failed_handler) page = native->handlers.load_failed_handler(failure);
  if (!page) {
    log::warn(kTarget, "loading " + std::string(document_of(failure.url)) + " failed: " + failure.message);
    return false;
  }
  log::debug(kTarget, "loading " + failure.url + " failed (" + failure.message + "); showing " + *page);
  if (showing_document(view, *page)) {
    evaluate_now(view, "location.replace(" +
                           nlohmann::json(*page).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")");
  } else {
    webkit_web_view_load_uri(view, page->c_str());
  }
  return true;
}

bool is_policy_interruption(const GError* error) {
  return error && error->domain == WEBKIT_POLICY_ERROR &&
         error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE;
}

// The proxy the web engine's network process uses for `url`: the webview's own, else the one the
// system's proxy resolver names (the network process asks the same resolver); empty for none.
std::string proxy_for(const WebviewNative& native, const std::string& url) {
  if (native.handlers.attributes.proxy_url) return *native.handlers.attributes.proxy_url;
  GError* error = nullptr;
  gchar** proxies = g_proxy_resolver_lookup(g_proxy_resolver_get_default(), url.c_str(), nullptr, &error);
  std::string proxy;
  if (proxies && proxies[0] && g_strcmp0(proxies[0], "direct://") != 0) proxy = proxies[0];
  g_strfreev(proxies);
  if (error) g_error_free(error);
  return proxy;
}

// WebKit reports a main-frame load that a response decision stopped as "interrupted by a policy
// change", whoever decided. The engine's own decisions are no failures; the rest are.
std::optional<LoadFailure> interrupted_failure(WebKitWebView* view, const std::string& url, const GError* error) {
  WebviewNative* native = WebviewNative::of(view);
  if (!native) return std::nullopt;
  const WebviewNative::MainLoad& load = native->main_load;
  if (load.interrupted_by_engine || load.attachment) return std::nullopt;
  LoadFailure failure;
  failure.url = url;
  failure.proxy = proxy_for(*native, url);
  failure.kind = interrupted_load_kind(url, load.status, failure.proxy);
  if (failure.kind == LoadFailure::Kind::CredentialsDeclined) {
    failure.message = "the proxy " + failure.proxy + " still asks for a user name and password, and none were given";
  } else if (failure.kind == LoadFailure::Kind::Proxy) {
    failure.http_status = *load.status;
    failure.message = "the proxy " + failure.proxy + " refused the connection (" + std::to_string(*load.status) + ")";
  } else {
    failure.proxy.clear();
    failure.message = error->message;
    if (load.status) failure.message += " (the server answered " + std::to_string(*load.status) + ")";
  }
  return failure;
}

// A server refusing a certificate it was given: under TLS 1.3 it does so after the handshake, and
// its alert can be lost to the connection it closes, so a broken connection right after a
// certificate was presented is that refusal too.
void apply_client_certificate_refusal(WebKitWebView* view, LoadFailure& failure) {
  WebviewNative* native = WebviewNative::of(view);
  const bool presented = native && native->main_load.certificate_presented;
  if (failure.kind == LoadFailure::Kind::Network && presented) failure.kind = LoadFailure::Kind::ClientCertificate;
  if (failure.kind == LoadFailure::Kind::ClientCertificate) failure.certificate_presented = presented;
}

gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent event, gchar* failing_uri, GError* error, gpointer) {
  // A failure after the commit leaves a partly shown page, which stays as it is.
  if (event != WEBKIT_LOAD_STARTED || !failing_uri || !parses_as_url(failing_uri)) return FALSE;
  if (WebviewNative* native = WebviewNative::of(view); native && native->main_load.declined) {
    LoadFailure failure = *native->main_load.declined;
    native->main_load.declined.reset();
    return replace_with_handler_page(view, failure);
  }
  if (is_policy_interruption(error)) {
    std::optional<LoadFailure> failure = interrupted_failure(view, failing_uri, error);
    return failure ? replace_with_handler_page(view, *failure) : FALSE;
  }
  std::optional<LoadFailure::Kind> kind = load_failure_kind(error);
  if (!kind) return FALSE;
  LoadFailure failure;
  failure.kind = *kind;
  failure.url = failing_uri;
  failure.message = error ? error->message : "";
  apply_client_certificate_refusal(view, failure);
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

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  WebviewNative* native = WebviewNative::of(view);
  if (!native) return;
  if (event == WEBKIT_LOAD_STARTED) native->main_load = {};
  if (event == WEBKIT_LOAD_COMMITTED) native->main_load.committed = true;
}

bool is_attachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  char* disposition = nullptr;
  bool attachment = headers && soup_message_headers_get_content_disposition(headers, &disposition, nullptr) &&
                    g_ascii_strcasecmp(disposition, "attachment") == 0;
  g_free(disposition);
  return attachment;
}

// Watches, and WebKit's own decision stands (it downloads attachments and stops what it cannot
// show), except for a proxy's demand for credentials, which is never shown as the page.
gboolean on_decide_response(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                            gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  WebviewNative* native = WebviewNative::of(view);
  if (!native || !webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) return FALSE;
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
  native->main_load.status = webkit_uri_response_get_status_code(response);
  native->main_load.attachment = is_attachment(response);
  if (*native->main_load.status == SOUP_STATUS_PROXY_AUTHENTICATION_REQUIRED) {
    // Its body is the proxy's, not the page's: the load ends as declined (interrupted_failure).
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

std::string asker_address(WebKitAuthenticationRequest* request) {
  return std::string(webkit_authentication_request_get_host(request)) + ":" +
         std::to_string(webkit_authentication_request_get_port(request));
}

}  // namespace

bool decline_credentials(WebKitWebView* view, WebKitAuthenticationRequest* request) {
  WebviewNative* native = WebviewNative::of(view);
  // Before the commit, the only load of the main frame is its main resource's.
  if (!native || native->destroyed || !webkit_web_view_is_loading(view) || native->main_load.committed) return false;
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri || !parses_as_url(uri)) return false;
  LoadFailure failure;
  failure.kind = LoadFailure::Kind::CredentialsDeclined;
  failure.url = uri;
  if (const char* realm = webkit_authentication_request_get_realm(request)) failure.realm = realm;
  if (webkit_authentication_request_is_for_proxy(request)) {
    failure.proxy = proxy_for(*native, failure.url);
    if (failure.proxy.empty()) failure.proxy = asker_address(request);
    failure.message = "the proxy " + failure.proxy + " asked for a user name and password, and none were given";
  } else {
    failure.message = asker_address(request) + " asked for a user name and password, and none were given";
  }
  // WebKit ends the load itself, cancelled or with the asker's refusal; that end is this failure.
  native->main_load.declined = std::move(failure);
  return true;
}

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
  if (error->domain == WEBKIT_POLICY_ERROR) return LoadFailure::Kind::Other;
  if (error->domain == WEBKIT_PLUGIN_ERROR && error->code == WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD) return std::nullopt;
  if (error->domain == G_IO_ERROR) {
    if (error->code == G_IO_ERROR_CANCELLED) return std::nullopt;
    if (error->code == G_IO_ERROR_NOT_FOUND) return LoadFailure::Kind::Other;  // a missing local file
    return LoadFailure::Kind::Network;
  }
  if (error->domain == G_RESOLVER_ERROR || error->domain == SOUP_SESSION_ERROR) return LoadFailure::Kind::Network;
  if (error->domain == G_TLS_ERROR)
    return is_client_certificate_refusal(error) ? LoadFailure::Kind::ClientCertificate : LoadFailure::Kind::Tls;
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

LoadFailure::Kind interrupted_load_kind(const std::string& url, std::optional<unsigned> status,
                                       const std::string& proxy) {
  gchar* scheme = g_uri_parse_scheme(url.c_str());
  const bool secure = scheme && g_ascii_strcasecmp(scheme, "https") == 0;
  g_free(scheme);
  // Through a proxy, a secure address is reached by asking the proxy to connect (CONNECT); its
  // refusal is all the response there is, and it never comes from the server.
  if (secure && !proxy.empty() && status && *status >= 400 && *status != 407) return LoadFailure::Kind::Proxy;
  // A proxy's demand for credentials that reaches the page was declined before: the network
  // session does not ask the user again for it, and its answer is no page.
  if (status && *status == 407) return LoadFailure::Kind::CredentialsDeclined;
  return LoadFailure::Kind::Other;
}

void note_engine_interruption(WebKitWebView* view) {
  if (WebviewNative* native = WebviewNative::of(view)) native->main_load.interrupted_by_engine = true;
}

void connect_load_failure_handler(WebKitWebView* view) {
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_response), nullptr);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_errors), nullptr);
}

}  // namespace corvel
