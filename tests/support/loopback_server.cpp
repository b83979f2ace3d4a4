/*
 * Runs an HTTP or HTTPS server on its own thread and connects it to the test's thread through
 * shared state. The test registers answers in pages_; handle, which libsoup calls on the server's
 * thread, looks them up, notes each request's headers and queues reports. The test then waits on
 * cv_ and takes reports from the queue. mutex_ guards what both threads touch once the server
 * runs, while origin_ is written before the thread starts and needs no lock.
 */
#include "tests/support/loopback_server.h"

#include <libsoup/soup.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/support/patience.h"

namespace corvel_test {
namespace {

// Copies by length, so zero bytes in the body survive. GLib gives null data for an empty body, and
// a std::string must not be built from null, hence the "" with size 0.
std::string request_text(SoupServerMessage* message) {
  GBytes* bytes = soup_message_body_flatten(soup_server_message_get_request_body(message));
  gsize size = 0;
  auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data ? data : "", size);
  g_bytes_unref(bytes);
  return text;
}

}  // namespace

LoopbackServer::LoopbackServer(unsigned port) : LoopbackServer(port, nullptr) {}

LoopbackServer::LoopbackServer(unsigned port, GTlsCertificate* certificate) {
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  // libsoup attaches its listening sockets to the thread-default context, so context_ must be that
  // context while the server starts to listen. Each way out of the constructor pops it again.
  g_main_context_push_thread_default(context_);
  server_ = certificate ? soup_server_new("tls-certificate", certificate, nullptr) : soup_server_new(nullptr, nullptr);
  soup_server_add_handler(server_, nullptr, reinterpret_cast<SoupServerCallback>(&LoopbackServer::handle), this,
                          nullptr);
  GError* error = nullptr;
  auto options = SoupServerListenOptions(SOUP_SERVER_LISTEN_IPV4_ONLY | (certificate ? SOUP_SERVER_LISTEN_HTTPS : 0));
  if (!soup_server_listen_local(server_, port, options, &error)) {
    // A constructor that throws gets no destructor call, so everything made so far is released
    // here by hand.
    std::string reason = error->message;
    g_error_free(error);
    g_object_unref(server_);
    g_main_context_pop_thread_default(context_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    throw std::runtime_error(reason);
  }
  // With port 0 the real port is known only now, after listening, so the origin is read back from
  // the server.
  GSList* uris = soup_server_get_uris(server_);
  char* text = g_uri_to_string(static_cast<GUri*>(uris->data));
  origin_ = text;
  if (!origin_.empty() && origin_.back() == '/') origin_.pop_back();
  g_free(text);
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  g_main_context_pop_thread_default(context_);
  thread_ = std::thread([this] {
    g_main_context_push_thread_default(context_);
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
  });
}

LoopbackServer::~LoopbackServer() {
  // Quit from inside the loop: a quit that comes before the thread has entered g_main_loop_run is
  // lost (the run sets the loop running again), and the join then waits for ever.
  GSource* quit = g_idle_source_new();
  g_source_set_callback(
      quit,
      [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop_, nullptr);
  g_source_attach(quit, context_);
  g_source_unref(quit);
  // The join comes before the releases and before the members go, since handle may still be using
  // them until the loop has ended.
  thread_.join();
  g_object_unref(server_);
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

// Replaces whatever was registered at `path`, and may be called while the server runs: the next
// request sees the new page.
void LoopbackServer::page(const std::string& path, std::string body, std::string content_type,
                          std::map<std::string, std::string> headers) {
  std::lock_guard lock(mutex_);
  pages_[path] = {std::move(body), std::move(content_type), std::move(headers)};
}

void LoopbackServer::signed_in_page(const std::string& path, std::string body, std::string realm, std::string user,
                                    std::string password) {
  // The expected header is worked out once, here, and handle compares it as a whole string. User
  // "a" with password "b" gives "a:b", so only "Basic YTpi" passes.
  const std::string pair = user + ":" + password;
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(pair.data()), pair.size());
  std::lock_guard lock(mutex_);
  pages_[path] = {std::move(body), "text/html", {}, 200, false, std::move(realm), std::string("Basic ") + encoded};
  g_free(encoded);
}

size_t LoopbackServer::refusals() {
  std::lock_guard lock(mutex_);
  return refusals_;
}

void LoopbackServer::redirect(const std::string& path, const std::string& location) {
  std::lock_guard lock(mutex_);
  pages_[path] = {"", "text/plain", {{"Location", location}}, 302, false};
}

void LoopbackServer::form_target(const std::string& path, std::string body) {
  std::lock_guard lock(mutex_);
  pages_[path] = {std::move(body), "text/html", {}, 200, true};
}

// Runs on the server's thread. Every request is counted and its headers stored first, so requests
// that end in 401 or 404 show up in requests() and request_header() too.
void LoopbackServer::handle(SoupServer*, void* raw_message, const char* path, void*, void* data) {
  auto* self = static_cast<LoopbackServer*>(data);
  auto* message = static_cast<SoupServerMessage*>(raw_message);
  {
    std::lock_guard lock(self->mutex_);
    ++self->requests_;
    std::map<std::string, std::string>& seen = self->request_headers_[path];
    // Drops the headers of the previous request for this path, so that one sent only then is not
    // found now. If a name comes twice in one request, the later value stays.
    seen.clear();
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, soup_server_message_get_request_headers(message));
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
      gchar* lower = g_ascii_strdown(name, -1);
      seen[lower] = value;
      g_free(lower);
    }
  }
  SoupMessageHeaders* response_headers = soup_server_message_get_response_headers(message);
  // Lets scripts of pages from another origin read the answer, which the browser would otherwise
  // keep from them.
  soup_message_headers_replace(response_headers, "Access-Control-Allow-Origin", "*");
  // Checked before pages_, so a page registered at "/report" is not served.
  if (std::string(path) == "/report") {
    std::string text = request_text(message);
    {
      std::lock_guard lock(self->mutex_);
      // With exceptions off, a body that is not JSON becomes a discarded value instead of throwing
      // through libsoup's C code. It is queued all the same: next_report hands it out, while
      // take_locked passes over it.
      self->reports_.push_back(nlohmann::json::parse(text, nullptr, false));
      self->last_report_ = self->reports_.back().dump();
    }
    self->cv_.notify_all();
    soup_server_message_set_status(message, 204, nullptr);
    return;
  }
  // Held until the handler returns, because `it` points into pages_ and the test may replace that
  // page at any moment.
  std::unique_lock lock(self->mutex_);
  auto it = self->pages_.find(path);
  if (it == self->pages_.end()) {
    soup_server_message_set_status(message, 404, nullptr);
    return;
  }
  if (!it->second.realm.empty()) {
    const char* given = soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Authorization");
    // A missing header counts as a refusal just as a wrong one does, so a client that first asks
    // without credentials and then signs in adds one.
    if (!given || it->second.authorization != given) {
      ++self->refusals_;
      const std::string challenge = "Basic realm=\"" + it->second.realm + "\"";
      soup_message_headers_replace(response_headers, "WWW-Authenticate", challenge.c_str());
      soup_server_message_set_status(message, 401, nullptr);
      return;
    }
  }
  // A recorded POST is not answered here: it goes on to get the page's body like a GET.
  if (it->second.records_posts && std::string(soup_server_message_get_method(message)) == "POST") {
    self->reports_.push_back({{"kind", "posted"}, {"path", path}, {"body", request_text(message)}});
    self->last_report_ = self->reports_.back().dump();
    self->cv_.notify_all();
  }
  soup_server_message_set_status(message, it->second.status, nullptr);
  // Set after the default above, so a page can give its own Access-Control-Allow-Origin. A
  // Content-Type among these headers is overwritten by the page's content_type below.
  for (auto& [name, value] : it->second.headers) {
    soup_message_headers_replace(response_headers, name.c_str(), value.c_str());
  }
  // libsoup sends the body after this handler has returned and the lock is gone, so it needs its
  // own copy.
  soup_server_message_set_response(message, it->second.content_type.c_str(), SOUP_MEMORY_COPY,
                                   it->second.body.data(), it->second.body.size());
}

nlohmann::json LoopbackServer::next_report() {
  std::unique_lock lock(mutex_);
  // The condition is checked before the first sleep, so a report that came before this call is
  // taken at once. give_up throws, so the queue is not empty below.
  if (!cv_.wait_for(lock, patience(), [&] { return !reports_.empty(); })) {
    give_up("a page's next report", last_report_.empty() ? "no report at all" : last_report_);
  }
  nlohmann::json report = std::move(reports_.front());
  reports_.pop_front();
  return report;
}

nlohmann::json LoopbackServer::wait_for(const std::string& kind) {
  std::unique_lock lock(mutex_);
  std::optional<nlohmann::json> found;
  // The condition itself takes the report out of the queue. That is sound because waiting stops at
  // the first true result, so a second match stays queued.
  if (!cv_.wait_for(lock, patience(), [&] { return (found = take_locked(kind)).has_value(); })) {
    give_up("the report `" + kind + "`", last_report_.empty() ? "no report at all" : "the report " + last_report_);
  }
  return *found;
}

std::optional<nlohmann::json> LoopbackServer::wait_for(const std::string& kind, std::chrono::milliseconds patience) {
  std::unique_lock lock(mutex_);
  std::optional<nlohmann::json> found;
  cv_.wait_for(lock, patience, [&] { return (found = take_locked(kind)).has_value(); });
  return found;
}

size_t LoopbackServer::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::optional<std::string> LoopbackServer::request_header(const std::string& path, const std::string& name) {
  gchar* lower = g_ascii_strdown(name.c_str(), -1);
  const std::string key = lower;
  g_free(lower);
  std::lock_guard lock(mutex_);
  auto request = request_headers_.find(path);
  if (request == request_headers_.end()) return std::nullopt;
  auto header = request->second.find(key);
  if (header == request->second.end()) return std::nullopt;
  return header->second;
}

// last_report_ stays, so a later timeout can still name a report that was dropped here.
void LoopbackServer::clear() {
  std::lock_guard lock(mutex_);
  reports_.clear();
}

std::unique_ptr<LoopbackServer> serve_on_fixed_port(unsigned port, GTlsCertificate* certificate) {
  // 300 attempts with 299 pauses of 200 ms between them make about 60 s; the last failure is
  // passed on to the caller.
  for (int attempt = 1;; ++attempt) {
    try {
      return std::make_unique<LoopbackServer>(port, certificate);
    } catch (const std::runtime_error&) {
      if (attempt == 300) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
}

// The caller must hold mutex_. Takes the oldest match and leaves the others in their order;
// is_object comes first because value() throws on anything else.
std::optional<nlohmann::json> LoopbackServer::take_locked(const std::string& kind) {
  for (auto it = reports_.begin(); it != reports_.end(); ++it) {
    if (it->is_object() && it->value("kind", "") == kind) {
      nlohmann::json report = std::move(*it);
      reports_.erase(it);
      return report;
    }
  }
  return std::nullopt;
}

}  // namespace corvel_test
