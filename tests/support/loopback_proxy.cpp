/*
 * Accepts loopback connections on one thread and serves each on a thread of its own, which reads
 * request heads and either answers with a fixed status or relays bytes to a local port. Each
 * request's first line is recorded under the mutex before the condition variable is signalled, so
 * a waiting test finds it there. A client refused for its credentials may retry on the same
 * connection; once admitted, that connection is relayed until it ends.
 */
#include "tests/support/loopback_proxy.h"

#include <arpa/inet.h>
#include <glib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace corvel_test {
namespace {

// The address keeps port 0, so the kernel picks a free port at bind; getsockname then reads back
// which one, and `port` gets it in host byte order.
int listen_on_loopback(unsigned& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 16) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error(std::string("the proxy cannot listen: ") + std::strerror(errno));
  }
  port = ntohs(address.sin_port);
  return fd;
}

int connect_to_loopback(unsigned port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

bool send_all(int fd, const std::string& data) {
  for (size_t sent = 0; sent < data.size();) {
    // send may take only part of the data, hence the loop; MSG_NOSIGNAL turns a write to a closed
    // peer into an error instead of a SIGPIPE that would end the test process.
    ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// The request head (up to the empty line), or none when the client went first.
std::optional<std::string> read_head(int fd) {
  std::string head;
  char buffer[4096];
  // A head may arrive in pieces, so the whole text is searched after each read. Bytes received
  // past the empty line stay in the result.
  while (head.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    head.append(buffer, static_cast<size_t>(n));
  }
  return head;
}

// The value of a header in a request head, case-insensitively by name; empty when absent.
std::string header(const std::string& head, const std::string& name) {
  size_t at = head.find("\r\n");
  while (at != std::string::npos && at + 2 < head.size()) {
    size_t end = head.find("\r\n", at + 2);
    std::string line = head.substr(at + 2, end - at - 2);
    size_t colon = line.find(':');
    // The colon must sit right where the name ends: for "Proxy-Authorization" at index 19, so a
    // longer name with the same beginning does not match.
    if (colon != std::string::npos && g_ascii_strncasecmp(line.c_str(), name.c_str(), name.size()) == 0 &&
        colon == name.size()) {
      size_t value = line.find_first_not_of(' ', colon + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
    at = end;
  }
  return {};
}

// Copies both ways until either side closes.
void pump(int a, int b) {
  pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
  char buffer[16384];
  while (poll(fds, 2, 60000) > 0) {
    for (int i = 0; i < 2; ++i) {
      // A hang-up or error is read too, since recv then reports the end and stops the copying. A
      // minute without traffic also ends it.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
      if (n <= 0 || !send_all(fds[1 - i].fd, std::string(buffer, static_cast<size_t>(n)))) return;
    }
  }
}

}  // namespace

LoopbackProxy::LoopbackProxy(std::string status_line) : status_line_(std::move(status_line)) {
  // Listening comes before the thread starts, so the port is known and clients can connect as soon
  // as the constructor returns.
  listener_ = listen_on_loopback(port_);
  thread_ = std::thread([this] { run(); });
}

LoopbackProxy::LoopbackProxy(std::string user, std::string password, std::string realm, unsigned port)
    : status_line_("407 Proxy Authentication Required"), realm_(std::move(realm)), target_port_(port) {
  // Basic credentials are the Base64 of "user:password": "a:b" gives "Basic YTpi". The header
  // value must equal this text exactly.
  const std::string pair = user + ":" + password;
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(pair.data()), pair.size());
  authorization_ = std::string("Basic ") + encoded;
  g_free(encoded);
  listener_ = listen_on_loopback(port_);
  thread_ = std::thread([this] { run(); });
}

LoopbackProxy::~LoopbackProxy() {
  // The flag is set before shutdown wakes the blocked accept, so the loop sees it and returns.
  // Joining that thread first means no connection is added while the others are joined; those end
  // once their clients close.
  stopping_ = true;
  shutdown(listener_, SHUT_RDWR);
  thread_.join();
  close(listener_);
  for (std::thread& connection : connections_) connection.join();
}

void LoopbackProxy::run() {
  while (!stopping_) {
    int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (stopping_) return;
      continue;
    }
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, client] {
      serve(client);
      close(client);
    });
  }
}

void LoopbackProxy::serve(int client) {
  // A client may send several requests over one connection (a 407 and the retry with credentials).
  while (!stopping_) {
    std::optional<std::string> head = read_head(client);
    if (!head) return;
    const std::string first_line = head->substr(0, head->find("\r\n"));
    const bool tunnel = first_line.rfind("CONNECT ", 0) == 0;
    const bool allowed = authorization_ && header(*head, "Proxy-Authorization") == *authorization_;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(first_line);
      if (allowed) ++admitted_;
    }
    cv_.notify_all();
    if (allowed) return relay(client, *head, tunnel);
    // The zero length tells the client the answer is complete, so it can send its retry without
    // waiting for the connection to close.
    std::string answer = "HTTP/1.1 " + status_line_ + "\r\nContent-Length: 0\r\n";
    if (authorization_) answer += "Proxy-Authenticate: Basic realm=\"" + realm_ + "\"\r\n";
    if (!send_all(client, answer + "\r\n")) return;
    if (!authorization_) return;
  }
}

// The target is always the test's loopback port, whatever the request names.
void LoopbackProxy::relay(int client, std::string head, bool tunnel) {
  int target = connect_to_loopback(target_port_);
  if (target < 0) {
    send_all(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
    return;
  }
  // A CONNECT head is meant for the proxy and is answered here; any other head is passed to the
  // target unchanged, as its request.
  if (tunnel) {
    send_all(client, "HTTP/1.1 200 Connection established\r\n\r\n");
  } else {
    send_all(target, head);
  }
  pump(client, target);
  close(target);
}

std::vector<std::string> LoopbackProxy::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t LoopbackProxy::admitted() {
  std::lock_guard lock(mutex_);
  return admitted_;
}

bool LoopbackProxy::wait_for_request(const std::string& start, size_t times) {
  std::unique_lock lock(mutex_);
  // The predicate is checked before sleeping, so requests that arrived earlier count as well.
  // rfind at position 0 tests for a prefix only.
  return cv_.wait_for(lock, std::chrono::seconds(30), [&] {
    size_t seen = 0;
    for (const std::string& request : requests_) seen += request.rfind(start, 0) == 0;
    return seen >= times;
  });
}

}  // namespace corvel_test
