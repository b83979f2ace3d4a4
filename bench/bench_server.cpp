/*
 * Serves stored HTML pages over HTTP on a loopback port and queues the JSON that pages post to
 * /report. Requests are handled on a separate thread running a private GLib main context, and one
 * mutex guards the pages and reports shared with callers. A caller stores a page, has it loaded,
 * then waits for a report by its kind.
 */
#include "bench/bench_server.h"

#include <libsoup/soup.h>

#include <stdexcept>

namespace corvel_bench {

BenchServer::BenchServer() {
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  // The server listens on whichever context is the thread default at that moment. Without this
  // push, requests would go to another context and loop_ would not see them.
  g_main_context_push_thread_default(context_);
  server_ = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(server_, nullptr, reinterpret_cast<SoupServerCallback>(&BenchServer::handle), this, nullptr);
  GError* error = nullptr;
  // Port 0 lets the system pick a free port, which is read back below for origin_.
  bool listening = soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
  g_main_context_pop_thread_default(context_);
  if (!listening) {
    std::string text = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot listen on 127.0.0.1: " + text);
  }
  GSList* uris = soup_server_get_uris(server_);
  origin_ = "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  thread_ = std::thread([this] {
    g_main_context_push_thread_default(context_);
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
  });
}

BenchServer::~BenchServer() {
  g_main_loop_quit(loop_);
  g_main_context_wakeup(context_);
  thread_.join();
  // Released after the join, because the thread uses the loop and context until it ends.
  g_object_unref(server_);
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

void BenchServer::page(const std::string& path, std::string html) {
  std::lock_guard lock(mutex_);
  pages_[path] = std::move(html);
}

void BenchServer::handle(SoupServer*, SoupServerMessage* message, const char* path, void*, void* self) {
  static_cast<BenchServer*>(self)->serve(message, path);
}

void BenchServer::serve(SoupServerMessage* message, const std::string& path) {
  if (path == "/report") {
    GBytes* bytes = soup_message_body_flatten(soup_server_message_get_request_body(message));
    gsize size = 0;
    auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // With exceptions off, malformed JSON becomes a discarded value, which wait_for later drops as
    // a non-object.
    nlohmann::json report = nlohmann::json::parse(std::string(data ? data : "", size), nullptr, false);
    g_bytes_unref(bytes);
    {
      std::lock_guard lock(mutex_);
      reports_.push_back(std::move(report));
    }
    cv_.notify_all();
    soup_server_message_set_status(message, 204, nullptr);
    return;
  }
  std::lock_guard lock(mutex_);
  auto found = pages_.find(path);
  if (found == pages_.end()) {
    soup_server_message_set_status(message, 404, nullptr);
    return;
  }
  soup_server_message_set_status(message, 200, nullptr);
  soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, found->second.data(), found->second.size());
}

std::optional<nlohmann::json> BenchServer::wait_for(const std::string& kind, std::chrono::seconds timeout) {
  // One deadline covers the whole wait, so reports of other kinds do not extend it.
  auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!cv_.wait_until(lock, deadline, [&] { return !reports_.empty(); })) return std::nullopt;
    nlohmann::json report = std::move(reports_.front());
    reports_.pop_front();
    // Reports of another kind are lost, so wait for "loaded" before "bench".
    if (report.is_object() && report.value("kind", "") == kind) return report;
  }
}

void BenchServer::clear() {
  std::lock_guard lock(mutex_);
  reports_.clear();
}

}  // namespace corvel_bench
