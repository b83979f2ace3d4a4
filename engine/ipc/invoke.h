#pragma once
// One invoke on its way in (request, message, resolver) and its answer on the way out.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/error.h"
#include "engine/ipc/authority.h"
#include "engine/scripts/template.h"
#include "engine/webview/webview.h"
#include "runtime/scheme/http.h"

namespace corvel {

// The text a JSON body was read from, for readers that need what the parsed value drops: the order
// members were written in, and keys given twice. The received bytes are kept as they came (moved,
// not copied), and nothing is read from them until a reader asks.
class JsonSource {
 public:
  JsonSource() = default;
  explicit JsonSource(std::vector<uint8_t> bytes) : storage_(std::move(bytes)) {}
  // A body that is the member `member` (a constant) of the object in `text`.
  JsonSource(std::string text, std::string_view member) : storage_(std::move(text)), member_(member) {}
  // The body's own text; nothing when no text was kept or the member is not found.
  std::optional<std::string_view> body_text() const;

 private:
  std::variant<std::monostate, std::vector<uint8_t>, std::string> storage_;
  std::string_view member_;
};

// A JSON value, or raw bytes that never pass through JSON.
class InvokeBody {
 public:
  InvokeBody() : value_(nlohmann::json::object()) {}
  InvokeBody(nlohmann::json json) : value_(std::move(json)) {}  // NOLINT
  InvokeBody(nlohmann::json json, JsonSource source) : value_(std::move(json)), source_(std::move(source)) {}
  InvokeBody(std::vector<uint8_t> raw) : value_(std::move(raw)) {}  // NOLINT
  bool is_raw() const { return value_.index() == 1; }
  const nlohmann::json& json() const { return std::get<0>(value_); }
  const std::vector<uint8_t>& raw() const { return std::get<1>(value_); }
  std::vector<uint8_t>& raw() { return std::get<1>(value_); }
  // The JSON text of the body as the page wrote it; nothing for bodies built natively.
  std::optional<std::string_view> source_text() const { return source_.body_text(); }

 private:
  std::variant<nlohmann::json, std::vector<uint8_t>> value_;
  JsonSource source_;
};

struct InvokeRequest {
  std::string cmd;
  CallbackFn callback = 0;
  CallbackFn error = 0;
  std::string url;  // the caller's origin or page address
  InvokeBody body;
  Headers headers{SOUP_MESSAGE_HEADERS_REQUEST};
  std::string invoke_key;
};

// A success body: JSON text, or raw bytes.
class InvokeResponseBody {
 public:
  static InvokeResponseBody json_text(std::string text) { return InvokeResponseBody(std::move(text)); }
  static InvokeResponseBody raw_bytes(std::vector<uint8_t> bytes) { return InvokeResponseBody(std::move(bytes)); }
  bool is_raw() const { return value_.index() == 1; }
  const std::string& json() const { return std::get<0>(value_); }
  const std::vector<uint8_t>& raw() const { return std::get<1>(value_); }
  std::vector<uint8_t>& raw() { return std::get<1>(value_); }
  std::string& json() { return std::get<0>(value_); }

 private:
  explicit InvokeResponseBody(std::string text) : value_(std::move(text)) {}
  explicit InvokeResponseBody(std::vector<uint8_t> bytes) : value_(std::move(bytes)) {}
  std::variant<std::string, std::vector<uint8_t>> value_;
};

struct InvokeError {
  nlohmann::json value;
  static InvokeError from_error(const Error& error) { return {error.to_string()}; }
  static InvokeError from_text(std::string text) { return {std::move(text)}; }
};

class InvokeResponse {
 public:
  InvokeResponse(InvokeResponseBody body) : value_(std::move(body)) {}  // NOLINT
  InvokeResponse(InvokeError error) : value_(std::move(error)) {}       // NOLINT
  static InvokeResponse ok_json(const nlohmann::json& value) {
    return InvokeResponseBody::json_text(scripts::json_text(value));
  }
  bool is_ok() const { return value_.index() == 0; }
  const InvokeResponseBody& body() const { return std::get<0>(value_); }
  InvokeResponseBody& body() { return std::get<0>(value_); }
  const InvokeError& error() const { return std::get<1>(value_); }

 private:
  std::variant<InvokeResponseBody, InvokeError> value_;
};

// The one-shot answer of a call. Copies share one holder; only the first answer is delivered.
class InvokeResolver {
 public:
  InvokeResolver(Webview webview, std::string cmd, CallbackFn callback, CallbackFn error,
                 OwnedInvokeResponder responder);

  void respond(InvokeResponse response) const;
  void resolve(const nlohmann::json& value) const { respond(InvokeResponse::ok_json(value)); }
  void resolve_raw(std::vector<uint8_t> bytes) const { respond(InvokeResponseBody::raw_bytes(std::move(bytes))); }
  void reject(const nlohmann::json& value) const { respond(InvokeError{value}); }
  void reject_error(const Error& error) const { respond(InvokeError::from_error(error)); }
  // A handler's result: its value on success, its display text on failure.
  template <class T>
  void respond_result(const EngineResult<T>& result) const {
    if (!result) return reject_error(result.error());
    if constexpr (std::is_void_v<T>) {
      resolve(nullptr);
    } else {
      resolve(nlohmann::json(result.value()));
    }
  }

  const Webview& webview() const { return webview_; }
  const std::string& cmd() const { return cmd_; }
  CallbackFn callback() const { return callback_; }
  CallbackFn error() const { return error_; }

 private:
  struct Holder {
    std::mutex mutex;
    OwnedInvokeResponder responder;
  };
  Webview webview_;
  std::string cmd_;
  CallbackFn callback_;
  CallbackFn error_;
  std::shared_ptr<Holder> holder_;
};

struct InvokeMessage {
  Webview webview;
  std::string command;  // for plugin calls, the part after the vertical bar
  InvokeBody payload;
  Headers headers{SOUP_MESSAGE_HEADERS_REQUEST};
};

struct Invoke {
  InvokeMessage message;
  InvokeResolver resolver;
  // The entries that admitted the call, or null when the access list did not apply. Shared with
  // the remembered access decision, so an admitted call copies none of them.
  std::shared_ptr<const std::vector<ResolvedCommand>> acl;
};

}  // namespace corvel
