// The baseline of the benchmarks: GTK and WebKitGTK with nothing else. One 800x600 window loads
// the address given as the only argument. The page reaches native code two ways, answered with
// the least work the platform allows:
//   fetch("bench://localhost/...", POST)  -> {"payload": <request body>} as application/json
//   webkit.messageHandlers.bench.postMessage(text) -> evaluates "window.__benchAnswer(<text>)"
//   POST bench://localhost/bytes {"size": N}   -> N bytes as application/octet-stream
//   POST bench://localhost/big {"size": N}     -> {"data": "xx..."} with N x's
//   webkit.messageHandlers.benchBig.postMessage('{"id":I,"size":N}') -> evaluates
//     "window.__benchFetchBig(I, N)": the page fetches the large answer, as a channel would have it
//   webkit.messageHandlers.benchEvents.postMessage("N") -> N evaluations of
//     "window.__benchEvent({"seq":n})", one per event
// GET bench://localhost/stats answers how many requests of each method arrived, so the driver
// can see whether the browser sent CORS preflights.
//
// Built with CORVEL_BENCH_SANDBOX it runs its web content in WebKit's bubblewrap sandbox, as the
// engine does wherever bubblewrap can start: the fair limit of the engine's start-up and memory.
//
// Built with CORVEL_BENCH_WIRE it is the same program speaking the engine's call format, to show
// what that format costs by itself: echo requests must carry the Corvel-Callback, Corvel-Error and
// Corvel-Invoke-Key headers, and their answers add Corvel-Response and the header that exposes it;
// a posted message is a JSON object {cmd, callback, error, payload, options, __CORVEL_INVOKE_KEY__},
// read with the JSON library and answered by evaluating
// "window.__benchAnswer(<callback>, {"payload": <payload>})".
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#ifdef CORVEL_BENCH_WIRE
#include <nlohmann/json.hpp>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Counts {
  unsigned posts = 0;
  unsigned options = 0;
  unsigned others = 0;
};
Counts counts;

std::string read_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  char chunk[16 * 1024];
  for (;;) {
    gssize read = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr);
    if (read <= 0) break;
    body.append(chunk, static_cast<size_t>(read));
  }
  g_object_unref(stream);
  return body;
}

#ifdef CORVEL_BENCH_WIRE
constexpr const char* kInvokeKey = "bench-invoke-key";

// What the engine requires of a call on the scheme: both callback ids and the right key.
bool is_call(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* key = headers ? soup_message_headers_get_one(headers, "Corvel-Invoke-Key") : nullptr;
  return key && std::strcmp(key, kInvokeKey) == 0 && soup_message_headers_get_one(headers, "Corvel-Callback") &&
         soup_message_headers_get_one(headers, "Corvel-Error");
}
#endif

void respond(WebKitURISchemeRequest* request, std::string text, const char* type = "application/json") {
  auto* owned = new std::string(std::move(text));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(headers, "Access-Control-Allow-Headers", "*");
  soup_message_headers_append(headers, "Access-Control-Allow-Methods", "POST, GET, OPTIONS");
#ifdef CORVEL_BENCH_WIRE
  // The page reads the type from the headers, so the map carries it as well.
  soup_message_headers_append(headers, "Content-Type", type);
  soup_message_headers_append(headers, "Corvel-Response", "ok");
  soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Corvel-Response");
#endif
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// The N of a body {"size": N}.
size_t size_of(const std::string& body) {
  const char* digits = std::strchr(body.c_str(), ':');
  return digits ? std::strtoull(digits + 1, nullptr, 10) : 0;
}

void evaluate(gpointer view, const std::string& script) {
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (method && std::strcmp(method, "OPTIONS") == 0) {
    ++counts.options;
    return respond(request, "");
  }
  if (path && std::strcmp(path, "/stats") == 0) {
    return respond(request, "{\"posts\":" + std::to_string(counts.posts) + ",\"options\":" +
                                std::to_string(counts.options) + ",\"others\":" + std::to_string(counts.others) + "}");
  }
  if (method && std::strcmp(method, "POST") == 0) {
    ++counts.posts;
  } else {
    ++counts.others;
  }
  std::string body = read_body(request);
  if (path && std::strcmp(path, "/bytes") == 0) {
    std::string bytes(size_of(body), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
    return respond(request, std::move(bytes), "application/octet-stream");
  }
  if (path && std::strcmp(path, "/big") == 0) {
    return respond(request, "{\"data\":\"" + std::string(size_of(body), 'x') + "\"}");
  }
#ifdef CORVEL_BENCH_WIRE
  if (!is_call(request)) return respond(request, "\"not a call\"", "text/plain");
#endif
  respond(request, "{\"payload\":" + (body.empty() ? std::string("null") : body) + "}");
}

#ifdef CORVEL_BENCH_WIRE
void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  g_free(text);
  const bool valid = message.is_object() && message.value("__CORVEL_INVOKE_KEY__", "") == kInvokeKey &&
                     message.value("cmd", "") == "plugin:test|echo" && message["callback"].is_number_unsigned();
  if (!valid) return evaluate(view, "console.error('not a call')");
  nlohmann::json answer{{"payload", std::move(message["payload"])}};
  evaluate(view, "window.__benchAnswer(" + std::to_string(message["callback"].get<unsigned long>()) + ", " +
                     answer.dump() + ")");
}
#else
void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  std::string script = std::string("window.__benchAnswer(") + text + ")";
  g_free(text);
  evaluate(view, script);
}
#endif

// {"id":I,"size":N} -> the page fetches answer I.
void on_big(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  unsigned long id = 0, size = 0;
  std::sscanf(text, "{\"id\":%lu,\"size\":%lu}", &id, &size);
  g_free(text);
  evaluate(view, "window.__benchFetchBig(" + std::to_string(id) + ", " + std::to_string(size) + ")");
}

void on_events(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  const unsigned long count = std::strtoul(text, nullptr, 10);
  g_free(text);
  for (unsigned long n = 0; n < count; ++n) evaluate(view, "window.__benchEvent({\"seq\":" + std::to_string(n) + "})");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    g_printerr("usage: %s URL\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
#ifdef CORVEL_BENCH_SANDBOX
  webkit_web_context_set_sandbox_enabled(context, TRUE);
#endif
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "bench");
  webkit_web_context_register_uri_scheme(context, "bench", on_scheme_request, nullptr, nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  webkit_user_content_manager_register_script_message_handler(content, "bench");
  g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_message), view);
  webkit_user_content_manager_register_script_message_handler(content, "benchBig");
  g_signal_connect(content, "script-message-received::benchBig", G_CALLBACK(on_big), view);
  webkit_user_content_manager_register_script_message_handler(content, "benchEvents");
  g_signal_connect(content, "script-message-received::benchEvents", G_CALLBACK(on_events), view);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare WebKit");
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
