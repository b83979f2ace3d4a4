#include "runtime/scheme/scheme_request.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/scheme/header_syntax.h"
#include "runtime/native_data.h"
#include "runtime/runtime_context.h"
#include "runtime/url_check.h"

namespace corvel {
namespace {

// What an assembled request must satisfy.
bool is_valid_method(std::string_view method) { return http_syntax::is_token(method); }
bool is_valid_header_name(std::string_view name) { return http_syntax::is_token(name); }
bool is_valid_header_value(const char* value) { return value[std::strcspn(value, "\r\n")] == '\0'; }

GQuark label_quark() {
  static const GQuark quark = g_quark_from_static_string("webview_id");
  return quark;
}

struct SchemeRegistration {
  std::string scheme;
  std::shared_ptr<RuntimeContext> context;
};

void finish_error(WebKitURISchemeRequest* request, const char* text) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, text);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void delete_body(gpointer body) { delete static_cast<HttpBody*>(body); }

void finish_with_response(WebKitURISchemeRequest* request, HttpResponse response) {
  // The body moves into the GBytes; WebKit reads it from there without a copy.
  auto* body = new HttpBody(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(), delete_body, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* answer = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(answer, response.status, nullptr);
  if (std::optional<std::string> type = response.headers.get("Content-Type")) {
    webkit_uri_scheme_response_set_content_type(answer, type->c_str());
  }
  // WebKit takes a reference to the response's own map: the headers are not copied.
  webkit_uri_scheme_response_set_http_headers(answer, soup_message_headers_ref(response.headers.raw()));
  webkit_uri_scheme_request_finish_with_response(request, answer);
  g_object_unref(answer);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Requests of one web view that their handler let go of unanswered. They stay open, so the
// page's call stays pending: failing it would look to the bridge like a blocked transport, and it
// would send the same call again. They are finished when the page that made them goes.
struct ParkedRequests {
  std::vector<WebKitURISchemeRequest*> requests;
};

GQuark parked_quark() {
  static const GQuark quark = g_quark_from_static_string("corvel-parked-scheme-requests");
  return quark;
}

void finish_parked(gpointer data) {
  auto* parked = static_cast<ParkedRequests*>(data);
  for (WebKitURISchemeRequest* request : parked->requests) {
    finish_error(request, "the page that made the request is gone");
    g_object_unref(request);
  }
  delete parked;
}

// Main thread. Takes over the reference.
void park(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const WebviewNative* native = view ? WebviewNative::of(view) : nullptr;
  if (!native || native->destroyed) {
    finish_error(request, "the scheme handler dropped the request without answering");
    g_object_unref(request);
    return;
  }
  auto* parked = static_cast<ParkedRequests*>(g_object_get_qdata(G_OBJECT(view), parked_quark()));
  if (!parked) {
    parked = new ParkedRequests;
    g_object_set_qdata_full(G_OBJECT(view), parked_quark(), parked, finish_parked);
  }
  parked->requests.push_back(request);
}

// One request waiting for its answer. Holds WebKit's request until then; a request whose every
// responder went away unanswered is parked with its web view.
class PendingRequest {
 public:
  PendingRequest(WebKitURISchemeRequest* request, std::shared_ptr<RuntimeContext> context)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))), context_(std::move(context)) {}

  ~PendingRequest() {
    WebKitURISchemeRequest* request = request_.exchange(nullptr);
    if (!request) return;
    // A loop that has ended takes no task: the process is ending with the request.
    (void)context_->send_user_message(message::Task{[request] { park(request); }});
  }

  void respond(HttpResponse response) {
    WebKitURISchemeRequest* request = request_.exchange(nullptr);
    if (!request) return;  // answered already
    (void)context_->send_user_message(message::Task{[request, response = std::move(response)]() mutable {
      finish_with_response(request, std::move(response));
      g_object_unref(request);
    }});
  }

 private:
  std::atomic<WebKitURISchemeRequest*> request_;
  std::shared_ptr<RuntimeContext> context_;
};

// Reads through a small buffer: growing the body by large zero-filled steps costs more than the
// copy for the usual small invoke bodies.
bool read_body(WebKitURISchemeRequest* request, std::vector<uint8_t>& body, size_t expected_size) {
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return true;
  body.reserve(expected_size);
  uint8_t chunk[16 * 1024];
  bool ok = true;
  for (;;) {
    GError* error = nullptr;
    gssize read = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, &error);
    if (read > 0) {
      body.insert(body.end(), chunk, chunk + read);
      continue;
    }
    if (error) {
      ok = false;
      g_error_free(error);
    }
    break;
  }
  g_object_unref(stream);
  return ok;
}

// WebKit's own map of the request's headers, shared rather than copied; a name or value that no
// HTTP request could carry makes the request invalid.
bool take_headers(WebKitURISchemeRequest* request, Headers& headers) {
  SoupMessageHeaders* source = webkit_uri_scheme_request_get_http_headers(request);
  if (!source) return true;
  bool ok = true;
  soup_message_headers_foreach(
      source,
      [](const char* name, const char* value, gpointer data) {
        if (!is_valid_header_name(name) || !is_valid_header_value(value)) *static_cast<bool*>(data) = false;
      },
      &ok);
  if (ok) headers = Headers::shared(source);
  return ok;
}

std::optional<HttpRequest> assemble(WebKitURISchemeRequest* request, const char* uri) {
  HttpRequest out;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  out.method = method ? method : "GET";
  out.uri = uri;
  if (!is_valid_method(out.method)) return std::nullopt;
  if (!parses_as_url(uri)) return std::nullopt;
  if (!take_headers(request, out.headers)) return std::nullopt;
  goffset length = soup_message_headers_get_content_length(out.headers.raw());
  // The page states the length; the reservation is capped so a false claim costs nothing.
  size_t expected = length > 0 ? std::min<size_t>(static_cast<size_t>(length), 16u << 20) : 0;
  if (!read_body(request, out.body, expected)) return std::nullopt;
  return out;
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* registration = static_cast<SchemeRegistration*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri) return finish_error(request, "Could not get uri.");
  std::optional<HttpRequest> assembled = assemble(request, uri);
  if (!assembled) return finish_error(request, "Internal server error: could not create request.");
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  WebviewNative* native = view ? WebviewNative::of(view) : nullptr;
  if (!native) return finish_error(request, "The request does not come from a web view of this application.");
  auto handler = native->handlers.uri_scheme_handlers.find(registration->scheme);
  if (handler == native->handlers.uri_scheme_handlers.end()) {
    return finish_error(request, "This web view has no handler for the scheme.");
  }
  std::string label = webview_label(view);
  auto pending = std::make_shared<PendingRequest>(request, registration->context);
  handler->second(label, std::move(*assembled),
                        [pending](HttpResponse response) { pending->respond(std::move(response)); });
}

void free_registration(gpointer data) { delete static_cast<SchemeRegistration*>(data); }

}  // namespace


std::string webview_label(WebKitWebView* view) {
  if (!view) return {};
  const char* label = static_cast<const char*>(g_object_get_qdata(G_OBJECT(view), label_quark()));
  return label ? label : "";
}

void set_webview_label(WebKitWebView* view, const std::string& label) {
  g_object_set_qdata_full(G_OBJECT(view), label_quark(), g_strdup(label.c_str()), g_free);
}

void release_parked_requests(WebKitWebView* view) {
  g_object_set_qdata(G_OBJECT(view), parked_quark(), nullptr);  // finishes them
}

void register_scheme(WebKitWebContext* web_context, const std::string& scheme, std::shared_ptr<RuntimeContext> context) {
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(web_context),
                                                        scheme.c_str());
  auto* registration = new SchemeRegistration{scheme, std::move(context)};
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), on_scheme_request, registration,
                                         free_registration);
}

}  // namespace corvel
