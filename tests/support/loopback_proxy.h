#pragma once
// An HTTP proxy on 127.0.0.1 for GUI tests, on threads of its own. It refuses every request with
// the status it was given, or, when it was given credentials, asks for them (407) and relays the
// requests that carry them to a loopback port of the test's choosing, whatever host they name.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvel_test {

class LoopbackProxy {
 public:
  // Answers everything with `status_line` ("502 Bad Gateway", say).
  explicit LoopbackProxy(std::string status_line);
  // Asks for Basic credentials `user`:`password` (realm `realm`); with them, relays to `port`.
  LoopbackProxy(std::string user, std::string password, std::string realm, unsigned port);
  ~LoopbackProxy();
  LoopbackProxy(const LoopbackProxy&) = delete;

  // "http://127.0.0.1:<port>"
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  unsigned port() const { return port_; }
  // The first line of every request so far ("CONNECT auth.nuvel.com:443 HTTP/1.1").
  std::vector<std::string> requests();
  // Waits until a request starting with `start` arrived `times` times; false after 30 s.
  bool wait_for_request(const std::string& start, size_t times = 1);
  // How many requests carried the right credentials.
  size_t admitted();

 private:
  void run();
  void serve(int client);
  void relay(int client, std::string head, bool tunnel);

  std::string status_line_;
  std::optional<std::string> authorization_;  // "Basic <base64>"
  std::string realm_;
  unsigned target_port_ = 0;
  int listener_ = -1;
  unsigned port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> requests_;
  size_t admitted_ = 0;
  std::vector<std::thread> connections_;
  std::thread thread_;
};

}  // namespace corvel_test
