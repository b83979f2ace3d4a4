#pragma once
// An HTTP server on 127.0.0.1 for GUI tests, on its own thread and main context. It serves the
// pages a test registers and collects what pages POST to /report.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

struct _SoupServer;
struct _GTlsCertificate;
struct _GMainContext;
struct _GMainLoop;

namespace corvel_test {

class LoopbackServer {
 public:
  // Port 0 picks a free one.
  explicit LoopbackServer(unsigned port = 0);
  // HTTPS with this certificate (the server keeps a reference); the origin is "https://...".
  LoopbackServer(unsigned port, _GTlsCertificate* certificate);
  ~LoopbackServer();

  // "http://127.0.0.1:<port>"
  const std::string& origin() const { return origin_; }
  std::string url(const std::string& path) const { return origin_ + path; }

  // Serves `body` with the content type at `path` (query ignored).
  void page(const std::string& path, std::string body, std::string content_type = "text/html",
            std::map<std::string, std::string> headers = {});
  // Answers requests for `path` with a 302 to `location`.
  void redirect(const std::string& path, const std::string& location);
  // Serves `body` at `path` like `page`, and queues each form posted there as a report
  // {"kind": "posted", "path": ..., "body": the form's urlencoded data}.
  void form_target(const std::string& path, std::string body);

  // Serves `body` at `path` only to requests that sign in with HTTP Basic as `user` and
  // `password`; the others get 401 with a challenge for `realm` and an empty body.
  void signed_in_page(const std::string& path, std::string body, std::string realm, std::string user,
                      std::string password);
  // How many requests the sign-in of a path refused so far.
  size_t refusals();

  // The next report a page POSTed to /report (a JSON body). Waits fail the test when they run out
  // of patience (tests/support/patience.h), naming the last report the server had.
  nlohmann::json next_report();
  // Waits for a report whose "kind" member equals `kind`; other reports stay queued.
  nlohmann::json wait_for(const std::string& kind);
  // The same, giving up after `patience` (for tests that repeat an action until it is seen).
  std::optional<nlohmann::json> wait_for(const std::string& kind, std::chrono::milliseconds patience);
  // Drops every report not yet taken.
  void clear();
  // How many requests reached the server's handler so far.
  size_t requests();
  // The header `name` (any case) of the latest request for `path`; none when no request for it
  // came or it had no such header.
  std::optional<std::string> request_header(const std::string& path, const std::string& name);

 private:
  struct Page {
    std::string body;
    std::string content_type;
    std::map<std::string, std::string> headers;
    unsigned status = 200;
    bool records_posts = false;
    std::string realm;          // a page that needs Basic sign-in: its realm
    std::string authorization;  // and the one Authorization header that passes
  };
  std::optional<nlohmann::json> take_locked(const std::string& kind);
  static void handle(_SoupServer*, void* message, const char* path, void* query, void* self);

  std::string origin_;
  _GMainContext* context_ = nullptr;
  _GMainLoop* loop_ = nullptr;
  _SoupServer* server_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::map<std::string, Page> pages_;
  std::map<std::string, std::map<std::string, std::string>> request_headers_;  // names in lower case
  std::deque<nlohmann::json> reports_;
  size_t refusals_ = 0;
  std::string last_report_;
  size_t requests_ = 0;
};

// A server on a fixed port (the product's build loads its page from one). Another test run may
// hold the port for a while, so binding is retried; after a minute it gives up by throwing.
std::unique_ptr<LoopbackServer> serve_on_fixed_port(unsigned port, _GTlsCertificate* certificate = nullptr);

}  // namespace corvel_test
