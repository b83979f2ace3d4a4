/*
 * Reads one posted message into an IpcMessage in up to two attempts, after its nesting has been
 * bounded. The quick attempt takes members as views into the text and hands the payload and
 * options to the JSON reader; when it gives nothing, the text goes on untouched to the general
 * attempt. There MessageReader builds the tree and notes repeated members while parsing, and
 * read_members checks kinds and presence. Both attempts share read_options and finish by moving
 * the text into the body's JsonSource, so nothing may view the text after that step.
 */
#include "engine/ipc/message_parser.h"

#include <array>
#include <limits>
#include <optional>

#include "engine/ipc/json_nesting.h"
#include "engine/ipc/plain_message.h"
#include "engine/json/json_text.h"
#include "runtime/scheme/header_syntax.h"

namespace corvel {

namespace {

using nlohmann::json;
using Fault = std::optional<std::string>;

// A name's position here is its bit in MessageReader's record, and first_missing reports in this
// order, so `{}` is refused for `cmd`.
constexpr std::array<std::string_view, 6> kFields = {"cmd", "callback", "error", "payload", "options",
                                                     "__CORVEL_INVOKE_KEY__"};
constexpr std::array<std::string_view, 2> kOptionFields = {"headers", "customProtocolIpcBlocked"};

// The library's own tree builder, watching for a known member given twice, at the top level or
// in `options`. Known names are few, so a bit each records them and no key is copied.
class MessageReader final : public nlohmann::json_sax<json> {
 public:
  // The tree is built in the caller's `root`, which must outlive the reader. With `true` the
  // builder throws on a syntax error, and read_generally turns that into a fault.
  explicit MessageReader(json& root) : tree_(root, true) {}

  bool null() override { return tree_.null(); }
  bool boolean(bool value) override { return tree_.boolean(value); }
  bool number_integer(number_integer_t value) override { return tree_.number_integer(value); }
  bool number_unsigned(number_unsigned_t value) override { return tree_.number_unsigned(value); }
  bool number_float(number_float_t value, const string_t& text) override { return tree_.number_float(value, text); }
  bool string(string_t& value) override { return tree_.string(value); }
  bool binary(binary_t& value) override { return tree_.binary(value); }
  bool start_object(std::size_t size) override {
    // Depth 1 is the message and depth 2 a value directly inside it, so the last top-level key
    // tells whether this object is the options. In `{"options":{"headers":{}}}` the second object
    // sets the flag and the third, at depth 3, leaves it alone.
    if (++depth_ == 2) in_options_ = last_key_is_options_;
    return tree_.start_object(size);
  }
  bool end_object() override {
    // The depth is compared before it drops: 2 means the closing object is a direct member of the
    // message, and the keys after it are top-level again.
    if (depth_-- == 2) in_options_ = false;
    return tree_.end_object();
  }
  bool start_array(std::size_t size) override {
    // Arrays count as levels too; otherwise an object inside a top-level member's array would pass
    // for a direct member.
    ++depth_;
    return tree_.start_array(size);
  }
  bool end_array() override {
    --depth_;
    return tree_.end_array();
  }
  bool key(string_t& name) override {
    if (depth_ == 1) {
      last_key_is_options_ = name == "options";
      note(name, kFields, top_seen_);
    } else if (depth_ == 2 && in_options_) {
      note(name, kOptionFields, options_seen_);
    }
    return tree_.key(name);
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& fault) override {
    return tree_.parse_error(position, token, fault);
  }
  const Fault& duplicate() const { return duplicate_; }

 private:
  template <size_t N>
  void note(std::string_view name, const std::array<std::string_view, N>& known, unsigned& seen) {
    for (size_t i = 0; i < N; ++i) {
      if (name != known[i]) continue;
      // The first repeat is the one reported. For `{"cmd":"a","cmd":"b"}` the first key sets bit 0
      // and the second finds it set, so the fault names `cmd`.
      if ((seen & (1u << i)) && !duplicate_) duplicate_ = std::string(name);
      seen |= 1u << i;
      return;
    }
  }
  nlohmann::detail::json_sax_dom_parser<json> tree_;
  int depth_ = 0;
  bool last_key_is_options_ = false;
  bool in_options_ = false;
  unsigned top_seen_ = 0;
  unsigned options_seen_ = 0;
  Fault duplicate_;
};

// How a value of the wrong kind is named in a fault.
std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::string: return "string " + value.dump();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case json::value_t::boolean: return "boolean `" + value.dump() + "`";
    case json::value_t::null: return "null";
    case json::value_t::array: return "sequence";
    default: return "map";
  }
}

// A `cmd` of 5 gives "invalid type: integer `5`, expected a string".
std::string invalid_type(const json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

// Moves the string out of the tree, so the member's text must not be read again; the member still
// counts as present for first_missing.
Result<std::string, std::string> read_string(json& value) {
  if (!value.is_string()) return fail(invalid_type(value, "a string"));
  return std::move(value.get_ref<std::string&>());
}

Result<CallbackFn, std::string> read_callback(const json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    if (number <= std::numeric_limits<CallbackFn>::max()) return static_cast<CallbackFn>(number);
    return fail("invalid value: integer `" + value.dump() + "`, expected u32");
  }
  // The JSON library stores whole numbers without a minus sign as unsigned, so a number reaching
  // this line was written with one: -1 is out of range, whereas 1.5 falls through to the
  // wrong-kind message.
  if (value.is_number_integer()) return fail("invalid value: integer `" + value.dump() + "`, expected u32");
  return fail(invalid_type(value, "u32"));
}

Fault read_headers(const json& value, Headers& headers) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_object()) return invalid_type(value, "a map of header names to values");
  for (const auto& [name, item] : value.items()) {
    if (!item.is_string()) return invalid_type(item, "a string");
    const auto& text = item.get_ref<const std::string&>();
    // These names and values come from JSON, so no HTTP parser has checked their form; a name with
    // a space in it, for instance, is not a token.
    if (!http_syntax::is_token(name) || !http_syntax::is_field_value(text)) {
      return "invalid header `" + name + "` `" + text + "`";
    }
    headers.append(name, text);
  }
  return std::nullopt;
}

// `out` may be partly filled when a fault comes back, so both callers drop it then. Members of
// other names are ignored.
Fault read_options(const json& value, IpcMessage& out) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_object()) return invalid_type(value, "struct RequestOptions");
  if (auto headers = value.find("headers"); headers != value.end()) {
    if (auto fault = read_headers(*headers, out.request.headers)) return fault;
  }
  if (auto blocked = value.find("customProtocolIpcBlocked"); blocked != value.end()) {
    if (!blocked->is_boolean()) return invalid_type(*blocked, "a boolean");
    out.custom_protocol_ipc_blocked = blocked->get<bool>();
  }
  return std::nullopt;
}

Fault first_missing(const json& root) {
  for (std::string_view field : kFields) {
    // Presence is what counts: a payload of null is there and passes.
    if (field != "options" && !root.contains(field)) return "missing field `" + std::string(field) + "`";
  }
  return std::nullopt;
}

// Reads the members that are present, in their declared order; then names the first one missing.
Fault read_members(json& root, std::string text, IpcMessage& out) {
  InvokeRequest& request = out.request;
  auto member = [&root](std::string_view name) -> json* {
    auto it = root.find(name);
    return it == root.end() ? nullptr : &*it;
  };
  // A wrong kind is reported before any absence: `{"callback":"x"}` is refused for the callback's
  // kind, not for the lacking `cmd`.
  if (json* cmd = member("cmd")) {
    auto text = read_string(*cmd);
    if (!text) return std::move(text).error();
    request.cmd = std::move(*text);
  }
  for (auto [name, target] : {std::pair{"callback", &request.callback}, std::pair{"error", &request.error}}) {
    if (json* value = member(name)) {
      auto id = read_callback(*value);
      if (!id) return std::move(id).error();
      *target = *id;
    }
  }
  if (json* options = member("options")) {
    if (auto fault = read_options(*options, out)) return fault;
  }
  if (json* key = member("__CORVEL_INVOKE_KEY__")) {
    // This `text` is the key's own; the outer one is the whole message and must stay intact for
    // the body below.
    auto text = read_string(*key);
    if (!text) return std::move(text).error();
    request.invoke_key = std::move(*text);
  }
  if (auto fault = first_missing(root)) return fault;
  // first_missing has just confirmed the payload, so the pointer is not null. The text can go now
  // because the tree owns its strings.
  request.body = InvokeBody(std::move(*member("payload")), JsonSource(std::move(text), "payload"));
  return std::nullopt;
}

// The message read by the plain reader, or nothing when the general reader must decide: its
// payload or options do not read, or the options are refused.
std::optional<IpcMessage> read_plain(std::string& text, std::string& page_url) {
  const auto plain = read_plain_message(text);
  if (!plain) return std::nullopt;
  IpcMessage out;
  InvokeRequest& request = out.request;
  json payload;
  try {
    payload = parse_json_text(plain->payload);
    // A fault from read_options is dropped, since the general attempt meets it again and words it.
    if (plain->options && read_options(parse_json_text(*plain->options), out)) return std::nullopt;
  } catch (const json::exception&) {
    return std::nullopt;
  }
  // The command and key are views into `text`, so they are copied before the move below, after
  // which they could dangle.
  request.cmd = std::string(plain->cmd);
  request.callback = plain->callback;
  request.error = plain->error;
  request.invoke_key = std::string(plain->invoke_key);
  request.body = InvokeBody(std::move(payload), JsonSource(std::move(text), "payload"));
  request.url = std::move(page_url);
  return out;
}

// The general reader, on a text whose nesting has been checked.
Result<IpcMessage, std::string> read_generally(std::string text, std::string page_url) {
  json root;
  MessageReader reader(root);
  try {
    sax_parse_json_text(text, reader);
  } catch (const json::exception& e) {
    return fail(std::string(e.what()));
  }
  // The kind comes first: `[1]` is refused as a sequence, whatever its contents repeat.
  if (!root.is_object()) return fail(invalid_type(root, "struct Message"));
  if (reader.duplicate()) return fail("duplicate field `" + *reader.duplicate() + "`");

  IpcMessage out;
  if (auto fault = read_members(root, std::move(text), out)) return fail(std::move(*fault));
  out.request.url = std::move(page_url);
  return out;
}

}  // namespace

// The payload sits one level inside the message: it may nest as deeply as on the scheme.
Result<IpcMessage, std::string> parse_ipc_message(std::string text, std::string page_url) {
  // With one envelope level set aside, a payload of 512 levels passes although the whole text has
  // 513.
  if (auto fault = json_nesting_fault(text, 1)) return fail(std::move(*fault));
  if (auto plain = read_plain(text, page_url)) return std::move(*plain);
  return read_generally(std::move(text), std::move(page_url));
}

Result<IpcMessage, std::string> parse_ipc_message_generally(std::string text, std::string page_url) {
  // This entry makes the check itself because read_generally relies on its callers for it.
  if (auto fault = json_nesting_fault(text, 1)) return fail(std::move(*fault));
  return read_generally(std::move(text), std::move(page_url));
}

}  // namespace corvel
