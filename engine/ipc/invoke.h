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

/// The text a JSON body was read from, for readers that need what the parsed value drops: the order
/// members were written in, and keys given twice. The received bytes are kept as they came (moved,
/// not copied), and nothing is read from them until a reader asks.
class JsonSource {
 public:
  JsonSource() = default;
  /// The received bytes of a whole body.
  explicit JsonSource(std::vector<uint8_t> bytes) : storage_(std::move(bytes)) {}
  /// A body that is the member `member` (a constant) of the object in `text`.
  JsonSource(std::string text, std::string_view member) : storage_(std::move(text)), member_(member) {}
  /// The body's own text; nothing when no text was kept or the member is not found.
  std::optional<std::string_view> body_text() const;

 private:
  std::variant<std::monostate, std::vector<uint8_t>, std::string> storage_;
  std::string_view member_;
};

/// A JSON value, or raw bytes that never pass through JSON.
class InvokeBody {
 public:
  InvokeBody() : value_(nlohmann::json::object()) {}
  /// A JSON body built natively.
  InvokeBody(nlohmann::json json) : value_(std::move(json)) {}  // NOLINT
  /// A JSON body with the text it was read from.
  InvokeBody(nlohmann::json json, JsonSource source) : value_(std::move(json)), source_(std::move(source)) {}
  /// A raw body.
  InvokeBody(std::vector<uint8_t> raw) : value_(std::move(raw)) {}  // NOLINT
  /// Whether it holds raw bytes.
  bool is_raw() const { return value_.index() == 1; }
  /// The JSON value; only when not raw.
  const nlohmann::json& json() const { return std::get<0>(value_); }
  /// The raw bytes; only when raw.
  const std::vector<uint8_t>& raw() const { return std::get<1>(value_); }
  /// The raw bytes, to move them out.
  std::vector<uint8_t>& raw() { return std::get<1>(value_); }
  /// The JSON text of the body as the page wrote it; nothing for bodies built natively.
  std::optional<std::string_view> source_text() const { return source_.body_text(); }

 private:
  std::variant<nlohmann::json, std::vector<uint8_t>> value_;
  JsonSource source_;
};

/// An invoke as it arrived, before it is checked and given to a handler.
struct InvokeRequest {
  std::string cmd;            ///< the command name ("plugin:window|set_title")
  CallbackFn callback = 0;    ///< the page's callback for success
  CallbackFn error = 0;       ///< the page's callback for failure
  std::string url;            ///< the caller's origin or page address
  InvokeBody body;            ///< the payload
  Headers headers{SOUP_MESSAGE_HEADERS_REQUEST};  ///< the request's headers
  std::string invoke_key;     ///< the key the page sent, checked against the process's
};

/// A success body: JSON text, or raw bytes.
class InvokeResponseBody {
 public:
  /// A body of JSON text.
  static InvokeResponseBody json_text(std::string text) { return InvokeResponseBody(std::move(text)); }
  /// A body of raw bytes.
  static InvokeResponseBody raw_bytes(std::vector<uint8_t> bytes) { return InvokeResponseBody(std::move(bytes)); }
  /// Whether it holds raw bytes.
  bool is_raw() const { return value_.index() == 1; }
  /// The JSON text; only when not raw.
  const std::string& json() const { return std::get<0>(value_); }
  /// The raw bytes; only when raw.
  const std::vector<uint8_t>& raw() const { return std::get<1>(value_); }
  /// The raw bytes, to move them out.
  std::vector<uint8_t>& raw() { return std::get<1>(value_); }
  /// The JSON text, to move it out.
  std::string& json() { return std::get<0>(value_); }

 private:
  explicit InvokeResponseBody(std::string text) : value_(std::move(text)) {}
  explicit InvokeResponseBody(std::vector<uint8_t> bytes) : value_(std::move(bytes)) {}
  std::variant<std::string, std::vector<uint8_t>> value_;
};

/// A failure answer: the value the page's promise is rejected with.
struct InvokeError {
  nlohmann::json value;  ///< usually the error's display text
  /// The error's display text.
  static InvokeError from_error(const Error& error) { return {error.to_string()}; }
  /// A text of the caller's.
  static InvokeError from_text(std::string text) { return {std::move(text)}; }
};

/// The answer to one invoke: a success body or an error.
class InvokeResponse {
 public:
  /// A success.
  InvokeResponse(InvokeResponseBody body) : value_(std::move(body)) {}  // NOLINT
  /// A failure.
  InvokeResponse(InvokeError error) : value_(std::move(error)) {}       // NOLINT
  /// A success whose body is the value written as JSON.
  static InvokeResponse ok_json(const nlohmann::json& value) {
    return InvokeResponseBody::json_text(scripts::json_text(value));
  }
  /// Whether it is a success.
  bool is_ok() const { return value_.index() == 0; }
  /// The success body; only when is_ok().
  const InvokeResponseBody& body() const { return std::get<0>(value_); }
  /// The success body, to move it out.
  InvokeResponseBody& body() { return std::get<0>(value_); }
  /// The error; only when not is_ok().
  const InvokeError& error() const { return std::get<1>(value_); }

 private:
  std::variant<InvokeResponseBody, InvokeError> value_;
};

/// The one-shot answer of a call. Copies share one holder; only the first answer is delivered.
class InvokeResolver {
 public:
  /// Made by the engine for each invoke; the responder sends the answer on the invoke's transport.
  InvokeResolver(Webview webview, std::string cmd, CallbackFn callback, CallbackFn error,
                 OwnedInvokeResponder responder);

  /// Sends the answer, if none was sent before.
  void respond(InvokeResponse response) const;
  /// Resolves the page's promise with the value.
  void resolve(const nlohmann::json& value) const { respond(InvokeResponse::ok_json(value)); }
  /// Resolves it with bytes (an ArrayBuffer in the page).
  void resolve_raw(std::vector<uint8_t> bytes) const { respond(InvokeResponseBody::raw_bytes(std::move(bytes))); }
  /// Rejects it with the value.
  void reject(const nlohmann::json& value) const { respond(InvokeError{value}); }
  /// Rejects it with the error's display text.
  void reject_error(const Error& error) const { respond(InvokeError::from_error(error)); }
  /// A handler's result: its value on success, its display text on failure.
  template <class T>
  void respond_result(const EngineResult<T>& result) const {
    if (!result) return reject_error(result.error());
    if constexpr (std::is_void_v<T>) {
      resolve(nullptr);
    } else {
      resolve(nlohmann::json(result.value()));
    }
  }

  /// The calling webview.
  const Webview& webview() const { return webview_; }
  /// The command name.
  const std::string& cmd() const { return cmd_; }
  /// The page's success callback.
  CallbackFn callback() const { return callback_; }
  /// The page's failure callback.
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

/// What a handler is asked: the calling webview, the command and its payload.
struct InvokeMessage {
  Webview webview;      ///< the calling webview
  std::string command;  ///< for plugin calls, the part after the vertical bar
  InvokeBody payload;   ///< the arguments
  Headers headers{SOUP_MESSAGE_HEADERS_REQUEST};  ///< the request's headers
};

/// One call of a command from a page: what was asked and how to answer it, once.
struct Invoke {
  InvokeMessage message;    ///< what was asked
  InvokeResolver resolver;  ///< the one answer
  /// The entries that admitted the call, or null when the access list did not apply. Shared with
  /// the remembered access decision, so an admitted call copies none of them.
  std::shared_ptr<const std::vector<ResolvedCommand>> acl;
};

}  // namespace corvel
