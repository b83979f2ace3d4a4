#pragma once
// HTTP-like requests and responses of custom URI schemes. Headers live in a libsoup header map
// (case-insensitive names, order kept); bodies are moved, never copied, between the engine and
// WebKit.
#include <libsoup/soup.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace corvel {

// A NUL-terminated copy of a text for libsoup, on the stack when it is short: header names and
// values are, and every call passes several.
class CText {
 public:
  explicit CText(std::string_view text) {
    if (text.size() < sizeof(small_)) {
      text.copy(small_, text.size());
      small_[text.size()] = '\0';
      ptr_ = small_;
    } else {
      large_.assign(text);
      ptr_ = large_.c_str();
    }
  }
  CText(const CText&) = delete;
  CText& operator=(const CText&) = delete;
  const char* c_str() const { return ptr_; }

 private:
  char small_[160];
  std::string large_;
  const char* ptr_;
};

// A libsoup header map, shared by reference count: copies name the same map.
class Headers {
 public:
  // The map is made at the first write or raw(): most requests that carry none never need one.
  explicit Headers(SoupMessageHeadersType type = SOUP_MESSAGE_HEADERS_REQUEST) : type_(type) {}
  // Shares a map that someone else made, such as WebKit's map of a request's headers.
  static Headers shared(SoupMessageHeaders* map) { return Headers(soup_message_headers_ref(map)); }
  Headers(const Headers& other) : map_(other.map_ ? soup_message_headers_ref(other.map_) : nullptr), type_(other.type_) {}
  Headers(Headers&& other) noexcept : map_(std::exchange(other.map_, nullptr)), type_(other.type_) {}
  Headers& operator=(Headers other) noexcept {
    std::swap(map_, other.map_);
    std::swap(type_, other.type_);
    return *this;
  }
  ~Headers() {
    if (map_) soup_message_headers_unref(map_);
  }

  // Adds a value, keeping earlier ones of the same name.
  void append(std::string_view name, std::string_view value) {
    soup_message_headers_append(raw(), CText(name).c_str(), CText(value).c_str());
  }
  // Replaces every value of the name.
  void set(std::string_view name, std::string_view value) {
    soup_message_headers_replace(raw(), CText(name).c_str(), CText(value).c_str());
  }
  void remove(std::string_view name) {
    if (map_) soup_message_headers_remove(map_, CText(name).c_str());
  }
  // The first value of the name.
  std::optional<std::string> get(std::string_view name) const {
    const char* v = map_ ? soup_message_headers_get_one(map_, CText(name).c_str()) : nullptr;
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  bool contains(std::string_view name) const { return map_ && soup_message_headers_get_one(map_, CText(name).c_str()); }
  // Every (name, value) pair, in order.
  std::vector<std::pair<std::string, std::string>> entries() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (!map_) return out;
    soup_message_headers_foreach(
        map_,
        [](const char* n, const char* v, gpointer data) {
          static_cast<std::vector<std::pair<std::string, std::string>>*>(data)->emplace_back(n, v);
        },
        &out);
    return out;
  }
  SoupMessageHeaders* raw() const {
    if (!map_) map_ = soup_message_headers_new(type_);
    return map_;
  }

 private:
  explicit Headers(SoupMessageHeaders* adopted) : map_(adopted) {}
  mutable SoupMessageHeaders* map_ = nullptr;
  SoupMessageHeadersType type_ = SOUP_MESSAGE_HEADERS_REQUEST;
};

struct HttpRequest {
  std::string method = "GET";
  std::string uri;
  Headers headers{SOUP_MESSAGE_HEADERS_REQUEST};
  std::vector<uint8_t> body;
};

// A response body: bytes, or a text kept in its own string, so that text answers (JSON above all)
// reach WebKit without being copied into bytes first.
class HttpBody {
 public:
  HttpBody() = default;
  HttpBody(std::vector<uint8_t> bytes) : value_(std::move(bytes)) {}  // NOLINT
  static HttpBody text(std::string text) {
    HttpBody body;
    body.value_ = std::move(text);
    return body;
  }
  const uint8_t* data() const {
    if (const auto* text = std::get_if<std::string>(&value_)) return reinterpret_cast<const uint8_t*>(text->data());
    return std::get<std::vector<uint8_t>>(value_).data();
  }
  size_t size() const {
    if (const auto* text = std::get_if<std::string>(&value_)) return text->size();
    return std::get<std::vector<uint8_t>>(value_).size();
  }
  bool empty() const { return size() == 0; }
  const uint8_t* begin() const { return data(); }
  const uint8_t* end() const { return data() + size(); }
  template <class It>
  void assign(It first, It last) {
    value_ = std::vector<uint8_t>(first, last);
  }

 private:
  std::variant<std::vector<uint8_t>, std::string> value_;
};

struct HttpResponse {
  uint16_t status = 200;
  Headers headers{SOUP_MESSAGE_HEADERS_RESPONSE};
  HttpBody body;

  static HttpResponse text(uint16_t status, std::string_view content_type, std::string_view body) {
    HttpResponse r;
    r.status = status;
    r.headers.set("Content-Type", content_type);
    r.body = HttpBody::text(std::string(body));
    return r;
  }
};

// Answers one scheme request; callable once, from any thread.
using Responder = std::function<void(HttpResponse)>;
// Handles one request of a custom scheme for the webview of the given label.
using SchemeHandler = std::function<void(const std::string& webview_label, HttpRequest request, Responder respond)>;

}  // namespace corvel
