/*
 * Builds an InvokeRequest from one HTTP request: the command from the URI's path, the key, origin
 * and callback ids from headers, the arguments from the body. parse_invoke_request takes the parts
 * in a fixed order and returns at the first one refused, so a request with several faults reports
 * the earliest. The body comes last, so no JSON is parsed for a request whose headers are refused.
 * The media type found by content_type decides in body_of whether the bytes stay raw or become
 * JSON.
 */
#include "engine/ipc/request_parser.h"

#include <glib.h>

#include <optional>

#include "engine/config/embedded_assets.h"
#include "engine/config/get_asset.h"
#include "engine/ipc/json_nesting.h"
#include "engine/json/json_text.h"
#include "engine/url/percent_encoding.h"
#include "engine/url/reads_as_url.h"
#include "engine/url/recent_texts.h"
#include "engine/url/url.h"
#include "runtime/scheme/header_syntax.h"

namespace corvel {

namespace {

constexpr std::string_view kOctetStream = "application/octet-stream";
constexpr std::string_view kJson = "application/json";

using Text = Result<std::string, std::string>;

// One header's name with the two refusals text_header can give for it.
struct HeaderTexts {
  const char* name;
  const char* missing;
  const char* not_text;
};

// A header that must be present and readable as text.
Text text_header(const Headers& headers, const HeaderTexts& texts) {
  auto value = headers.get(texts.name);
  if (!value) return fail(std::string(texts.missing));
  if (!http_syntax::is_visible_ascii(*value)) return fail(std::string(texts.not_text));
  return std::move(*value);
}

Result<CallbackFn, std::string> callback_header(const Headers& headers, const HeaderTexts& texts,
                                                const char* not_numeric) {
  auto text = text_header(headers, texts);
  if (!text) return fail(std::move(text).error());
  guint64 number = 0;
  // GLib takes the whole text or nothing: `12x`, `-1` and `4294967296`, one past the 32-bit limit,
  // all get the same refusal.
  if (!g_ascii_string_to_unsigned(text->c_str(), 10, 0, G_MAXUINT32, &number, nullptr)) {
    return fail(std::string(not_numeric));
  }
  return static_cast<CallbackFn>(number);
}

// Absent or unreadable: raw bytes. Present but malformed: an error. The value is kept as
// received, parameters included: only the bare media types select a body kind.
Text content_type(const Headers& headers) {
  auto value = headers.get("Content-Type");
  if (!value || !http_syntax::is_visible_ascii(*value)) return std::string(kOctetStream);
  if (!http_syntax::is_media_type(*value)) return fail(std::string("unknown content type"));
  return std::move(*value);
}

Result<InvokeBody, std::string> body_of(const std::string& media_type, std::vector<uint8_t> bytes) {
  const std::string_view media = http_syntax::trim_ows(media_type);
  if (http_syntax::equals_ignoring_ascii_case(media, kOctetStream)) return InvokeBody(std::move(bytes));
  // `Application/JSON` matches, while `application/json; charset=utf-8` equals neither name and is
  // refused here.
  if (!http_syntax::equals_ignoring_ascii_case(media, kJson)) {
    return fail("content type " + media_type + " is not implemented");
  }
  // No bytes stand for no arguments. An empty text is not valid JSON, so an empty object is given
  // instead, without a source.
  if (bytes.empty()) return InvokeBody(nlohmann::json::object());
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The body of every call without arguments; the reader's set-up would cost more than the rest.
  if (text == "{}") return InvokeBody(nlohmann::json::object(), JsonSource(std::move(bytes)));
  // No envelope is passed: on this transport the body is the payload itself.
  if (auto fault = json_nesting_fault(text)) return fail(std::move(*fault));
  try {
    // `text` is a view of `bytes`, so the value is built first and the bytes are moved afterwards.
    auto value = parse_json_text(text);
    return InvokeBody(std::move(value), JsonSource(std::move(bytes)));
  } catch (const nlohmann::json::exception& e) {
    return fail(std::string(e.what()));
  }
}

}  // namespace

std::optional<std::string> command_from_uri(std::string_view uri) {
  const auto url = parse_url(uri);
  if (!url) return std::nullopt;
  const std::string path = url->pathname();
  std::string_view encoded(path);
  // Only one slash goes, and before decoding, so an encoded one survives: `/a%2Fb` gives `a/b` and
  // `/%2Fa` gives `/a`.
  if (encoded.starts_with('/')) encoded.remove_prefix(1);
  return utf8_lossy(percent_decode(encoded));
}

Result<InvokeRequest, std::string> parse_invoke_request(HttpRequest request) {
  // command_from_uri depends on its text alone, so a remembered result stays right. Each thread
  // has its own store, which needs no lock.
  thread_local RecentTexts<std::optional<std::string>> commands;
  auto cmd = commands.get(request.uri, command_from_uri);
  if (!cmd) return fail("invalid request URI `" + request.uri + "`");

  // A reference, not a copy: request.headers must stay in place until the last header is read, so
  // it is moved out only in the return.
  const Headers& headers = request.headers;
  auto media_type = content_type(headers);
  if (!media_type) return fail(std::move(media_type).error());

  auto key = text_header(headers, {"Corvel-Invoke-Key", "missing Corvel-Invoke-Key header",
                                   "Corvel invoke key header value must be a string"});
  if (!key) return fail(std::move(key).error());

  // The origin becomes the request's `url`, which is why it must also read as a URL.
  auto origin = text_header(headers, {"Origin", "missing Origin header", "Origin header value must be a string"});
  if (!origin) return fail(std::move(origin).error());
  if (!reads_as_url(*origin)) return fail(std::string("Origin header is not a valid URL"));

  auto callback = callback_header(headers,
                                  {"Corvel-Callback", "missing Corvel-Callback header",
                                   "Corvel callback header value must be a string"},
                                  "Corvel callback header value must be a numeric string");
  if (!callback) return fail(std::move(callback).error());

  auto error = callback_header(
      headers, {"Corvel-Error", "missing Corvel-Error header", "Corvel error header value must be a string"},
      "Corvel error header value must be a numeric string");
  if (!error) return fail(std::move(error).error());

  auto body = body_of(*media_type, std::move(request.body));
  if (!body) return fail(std::move(body).error());
  // Every member given: no placeholder header map or empty JSON object is built and thrown away.
  return InvokeRequest{.cmd = std::move(*cmd),
                       .callback = *callback,
                       .error = *error,
                       .url = std::move(*origin),
                       .body = std::move(*body),
                       .headers = std::move(request.headers),
                       .invoke_key = std::move(*key)};
}

}  // namespace corvel
