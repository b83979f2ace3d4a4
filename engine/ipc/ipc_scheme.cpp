/*
 * Takes invokes from pages by two routes and hands both to the webview's on_message, each with a
 * responder made for its route. On the scheme route, requests are sorted by method, and a POST is
 * parsed only once its webview is found. On the message route, a call that fails before on_message
 * gets no reply: it ends in the page's console, in the log or in silence.
 */
#include "engine/ipc/ipc_scheme.h"

#include "engine/app_manager.h"
#include "engine/ipc/message_parser.h"
#include "engine/ipc/request_parser.h"
#include "engine/ipc/responder.h"
#include "engine/scripts/template.h"
#include "engine/url/reads_as_url.h"
#include "runtime/log.h"

namespace corvel {

namespace {

void answer(const Responder& respond, HttpResponse response) {
  add_cors_headers(response);
  respond(std::move(response));
}

HttpResponse preflight() {
  HttpResponse response;
  response.headers.set("Access-Control-Allow-Headers", "*");
  return response;
}

void handle_post(const std::weak_ptr<AppManager>& weak, const std::string& label, HttpRequest request,
                 Responder respond) {
  // The handler holds a weak reference and so does not keep the manager alive; a manager already
  // gone gives the same 500 as an unknown label.
  const auto manager = weak.lock();
  const auto webview = manager ? manager->webviews().get(label) : std::nullopt;
  if (!webview) return answer(respond, HttpResponse::text(500, "text/plain", "failed to acquire webview reference"));
  auto parsed = parse_invoke_request(std::move(request));
  if (!parsed) return answer(respond, HttpResponse::text(500, "text/plain", parsed.error()));
  webview->on_message(std::move(*parsed), custom_scheme_responder(std::move(respond)));
}

}  // namespace

SchemeHandler make_ipc_scheme_handler(std::weak_ptr<AppManager> manager) {
  return [manager = std::move(manager)](const std::string& label, HttpRequest request, Responder respond) {
    if (request.method == "OPTIONS") return answer(respond, preflight());
    if (request.method == "POST") return handle_post(manager, label, std::move(request), std::move(respond));
    answer(respond, HttpResponse::text(405, "text/plain", "only POST and OPTIONS are allowed"));
  };
}

void handle_ipc_post_message(const std::shared_ptr<AppManager>& manager, const DetachedWebview& detached,
                             std::string uri, std::string body) {
  const auto webview = manager->webviews().get(detached.label);
  if (!webview) return;
  // `uri` is not moved here because it is checked again below.
  auto message = parse_ipc_message(std::move(body), uri);
  if (!message) {
    (void)webview->eval("console.error(" + scripts::json_text(nlohmann::json(message.error())) + ")");
    return;
  }
  // Checked after parsing, so a malformed message with a bad address is reported in the console
  // and not here.
  if (!reads_as_url(uri)) {
    log::error("corvel::ipc", "invalid IPC request URL");
    return;
  }
  webview->on_message(std::move(message->request), message_path_responder(message->custom_protocol_ipc_blocked));
}

}  // namespace corvel
