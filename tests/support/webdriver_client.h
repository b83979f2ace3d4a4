#pragma once
// A small W3C WebDriver client over HTTP (libsoup, synchronous), for tests that drive an
// application through WebKitWebDriver.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

struct _SoupSession;

namespace corvel_test {

struct WebDriverReply {
  unsigned status = 0;        // HTTP status; 0 when no answer came (transport_error says why)
  nlohmann::json value;       // the reply's "value" member
  std::string transport_error;

  bool ok() const { return status == 200; }
  // The WebDriver error code ("session not created", ...), empty on success.
  std::string error() const;
};

class WebDriverClient {
 public:
  // `origin` as "http://127.0.0.1:<port>". A client belongs to the thread that uses it.
  explicit WebDriverClient(std::string origin);
  ~WebDriverClient();
  WebDriverClient(const WebDriverClient&) = delete;

  WebDriverReply get(const std::string& path);
  WebDriverReply post(const std::string& path, const nlohmann::json& body);
  WebDriverReply remove(const std::string& path);

  // Polls /status until the driver answers that it accepts a new session; false if
  // `driver_running` says the driver has gone first.
  bool wait_until_ready(const std::function<bool()>& driver_running);

 private:
  WebDriverReply send(const char* method, const std::string& path, const std::string* body);

  std::string origin_;
  _SoupSession* session_ = nullptr;
};

// A TCP port on 127.0.0.1 that was free a moment ago, for the driver to listen on.
unsigned free_loopback_port();

}  // namespace corvel_test
