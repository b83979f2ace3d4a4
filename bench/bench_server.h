#pragma once
// An HTTP server on 127.0.0.1, on its own thread, that serves the benchmark page and collects
// the JSON objects the page POSTs to /report. Unlike the test server, every wait has a deadline,
// so a subject that hangs ends its run instead of the whole benchmark.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

struct _SoupServer;
struct _SoupServerMessage;
struct _GMainContext;
struct _GMainLoop;

namespace corvel_bench {

class BenchServer {
 public:
  BenchServer();
  ~BenchServer();
  BenchServer(const BenchServer&) = delete;

  std::string url(const std::string& path) const { return origin_ + path; }
  void page(const std::string& path, std::string html);
  // The next report whose "kind" is `kind` (others are dropped), or nothing once `timeout` passed.
  std::optional<nlohmann::json> wait_for(const std::string& kind, std::chrono::seconds timeout);
  // Drops reports left over from an earlier run.
  void clear();

 private:
  static void handle(_SoupServer*, _SoupServerMessage* message, const char* path, void* query, void* self);
  void serve(_SoupServerMessage* message, const std::string& path);

  std::string origin_;
  _GMainContext* context_ = nullptr;
  _GMainLoop* loop_ = nullptr;
  _SoupServer* server_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::map<std::string, std::string> pages_;
  std::deque<nlohmann::json> reports_;
};

}  // namespace corvel_bench
