/*
 * Sends WebDriver commands over HTTP, one blocking request at a time, and turns each answer into a
 * WebDriverReply. get, post and remove all go through send, which unwraps the protocol's "value"
 * member. Transport failures come back inside the reply instead of as exceptions, which lets
 * wait_until_ready poll a driver that does not accept connections yet.
 */
#include "tests/support/webdriver_client.h"

#include "tests/support/patience.h"

#include <arpa/inet.h>
#include <libsoup/soup.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace corvel_test {

// Prefers the WebDriver error code from the body, then the transport's message, and last the bare
// status, as in "HTTP 500".
std::string WebDriverReply::error() const {
  if (ok()) return "";
  if (value.is_object() && value.contains("error") && value["error"].is_string()) return value["error"];
  return transport_error.empty() ? "HTTP " + std::to_string(status) : transport_error;
}

WebDriverClient::WebDriverClient(std::string origin) : origin_(std::move(origin)), session_(soup_session_new()) {}

WebDriverClient::~WebDriverClient() { g_object_unref(session_); }

WebDriverReply WebDriverClient::get(const std::string& path) { return send("GET", path, nullptr); }

WebDriverReply WebDriverClient::post(const std::string& path, const nlohmann::json& body) {
  std::string text = body.dump();
  return send("POST", path, &text);
}

WebDriverReply WebDriverClient::remove(const std::string& path) { return send("DELETE", path, nullptr); }

bool WebDriverClient::wait_until_ready(const std::function<bool()>& driver_running) {
  const auto deadline = Clock::now() + patience();
  for (;;) {
    WebDriverReply reply = get("/status");
    if (reply.ok() && reply.value.value("ready", false)) return true;
    // Asked after each failed try, so a driver that has exited ends the wait at once instead of
    // using up the whole patience.
    if (!driver_running()) return false;
    if (Clock::now() >= deadline) give_up("the WebDriver service's ready status", reply.value.dump());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

WebDriverReply WebDriverClient::send(const char* method, const std::string& path, const std::string* body) {
  SoupMessage* message = soup_message_new(method, (origin_ + path).c_str());
  if (!message) throw std::invalid_argument("bad WebDriver URL " + origin_ + path);
  if (body) {
    GBytes* bytes = g_bytes_new(body->data(), body->size());
    soup_message_set_request_body_from_bytes(message, "application/json; charset=utf-8", bytes);
    g_bytes_unref(bytes);
  }
  WebDriverReply reply;
  GError* error = nullptr;
  GBytes* answer = soup_session_send_and_read(session_, message, nullptr, &error);
  // Null means that the exchange itself failed. An HTTP error status still brings an answer and is
  // handled below.
  if (!answer) {
    reply.transport_error = error->message;
    g_error_free(error);
    g_object_unref(message);
    return reply;
  }
  reply.status = soup_message_get_status(message);
  gsize size = 0;
  auto* data = static_cast<const char*>(g_bytes_get_data(answer, &size));
  // A body that is not JSON gives a discarded value, which is no object, so reply.value keeps its
  // initial state.
  nlohmann::json parsed = nlohmann::json::parse(std::string(data ? data : "", size), nullptr, false);
  if (parsed.is_object() && parsed.contains("value")) reply.value = parsed["value"];
  g_bytes_unref(answer);
  g_object_unref(message);
  return reply;
}

// The zeroed address asks bind for port 0, which makes the system choose a free one; getsockname
// then reads the choice back. The socket is closed so that the program under test can bind the
// port itself.
unsigned free_loopback_port() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    throw std::runtime_error("no free loopback port");
  }
  close(fd);
  return ntohs(address.sin_port);
}

}  // namespace corvel_test
