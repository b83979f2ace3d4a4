/*
 * Turns an error's kind and payload into two text forms. Both look the kind up in one table of
 * names and templates: to_string fills the template's placeholders, while debug prints the name
 * followed by the quoted payloads. When the error holds a runtime error, that object supplies the
 * inserted text and the payload list is ignored.
 */
#include "engine/error.h"

#include <nlohmann/json.hpp>

namespace corvel {
namespace {

struct Format {
  const char* name;
  const char* text;  // "{}" marks each inserted payload
};

// The number and order of placeholders must match the payload built for each kind, because fill
// pairs them by position. The switch has no default, so a compiler that checks enum switches can
// point out a kind without a case; the return after it covers values that match no case.
Format format_of(Error::Kind kind) {
  using K = Error::Kind;
  switch (kind) {
    case K::Runtime: return {"Runtime", "runtime error: {}"};
    case K::WindowLabelAlreadyExists: return {"WindowLabelAlreadyExists", "a window with label `{}` already exists"};
    case K::WebviewLabelAlreadyExists:
      return {"WebviewLabelAlreadyExists", "a webview with label `{}` already exists"};
    case K::CannotReparentWebviewWindow:
      return {"CannotReparentWebviewWindow", "cannot reparent when using a WebviewWindow"};
    case K::AssetNotFound: return {"AssetNotFound", "asset not found: {}"};
    case K::Json: return {"Json", "JSON error: {}"};
    case K::Io: return {"Io", "{}"};
    case K::InvalidIcon: return {"InvalidIcon", "invalid icon: {}"};
    case K::InvalidArgs: return {"InvalidArgs", "invalid args `{}` for command `{}`: {}"};
    case K::Setup: return {"Setup", "error encountered during setup hook: {}"};
    case K::PluginInitialization: return {"PluginInitialization", "failed to initialize plugin `{}`: {}"};
    case K::InvalidUrl: return {"InvalidUrl", "invalid url: {}"};
    case K::JoinError: return {"JoinError", "{}"};
    case K::InvalidWebviewUrl: return {"InvalidWebviewUrl", "invalid window url: {}"};
    case K::GlobPattern: return {"GlobPattern", "invalid glob pattern: {}"};
    case K::InvalidWindowHandle:
      return {"InvalidWindowHandle", "Unexpected `raw_window_handle` for the current platform"};
    case K::FailedToReceiveMessage: return {"FailedToReceiveMessage", "failed to receive message"};
    case K::Menu: return {"Menu", "menu error: {}"};
    case K::BadMenuIcon: return {"BadMenuIcon", "{}"};
    case K::NoParent: return {"NoParent", "path does not have a parent"};
    case K::NoExtension: return {"NoExtension", "path does not have an extension"};
    case K::NoBasename: return {"NoBasename", "path does not have a basename"};
    case K::NonUtf8Path: return {"NonUtf8Path", "path is not valid UTF-8: {}"};
    case K::CurrentDir: return {"CurrentDir", "failed to read current dir: {}"};
    case K::UnknownPath: return {"UnknownPath", "unknown path"};
    case K::InvalidAppDirectoriesOverride:
      return {"InvalidAppDirectoriesOverride", "invalid `app > appDirectoriesOverride` path `{}`: {}"};
    case K::WindowNotFound: return {"WindowNotFound", "window not found"};
    case K::BadResourceId: return {"BadResourceId", "The resource id {} is invalid."};
    case K::Anyhow: return {"Anyhow", "{}"};
    case K::WebviewNotFound: return {"WebviewNotFound", "webview not found"};
    case K::UnstableFeatureNotSupported:
      return {"UnstableFeatureNotSupported",
              "This feature requires the `unstable` build option of the Corvel engine"};
    case K::CannotDeserializeScope: return {"CannotDeserializeScope", "error deserializing scope: {}"};
    case K::RawHandleError: return {"RawHandleError", "{}"};
    case K::Csprng: return {"Csprng", "unable to generate random bytes from the operating system: {}"};
    case K::InvokeKey: return {"InvokeKey", "bad __CORVEL_INVOKE_KEY__ value received in ipc message"};
    case K::IllegalEventName:
      return {"IllegalEventName", "only alphanumeric, '-', '/', ':', '_' permitted for event names: {}"};
    case K::ChannelRecv: return {"ChannelRecv", "{}"};
    case K::UnexpectedMenuKind: return {"UnexpectedMenuKind", "Unexpected menu kind"};
  }
  return {"Unknown", "unknown error"};
}

// One pass over the format, taking values left to right: InvalidArgs with {"id", "open",
// "missing"} gives "invalid args `id` for command `open`: missing". A placeholder with no value
// left becomes nothing and surplus values are dropped. A value that itself contains "{}" is copied
// untouched, since only the format is scanned.
std::string fill(const char* format, const std::vector<std::string>& values) {
  std::string out;
  size_t next = 0;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '{' && p[1] == '}') {
      if (next < values.size()) out += values[next];
      ++next;
      // Together with the loop's own increment this passes both braces; without it the closing one
      // would be copied to the output.
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

Error::Error(Kind kind, std::vector<std::string> payload) : kind_(kind), payload_(std::move(payload)) {}

Error::Error(RuntimeError runtime) : kind_(Kind::Runtime), runtime_(std::move(runtime)) {}

// Quoting happens when the error is built, so payload() already holds the quotes and debug()
// escapes them again: the name a b is stored as "a b" and debug prints IllegalEventName("\"a
// b\"").
Error Error::illegal_event_name(const std::string& name) {
  // The name is shown as a JSON string, quoted and escaped.
  return Error(Kind::IllegalEventName, {nlohmann::json(name).dump(-1, ' ', false,
                                                                    nlohmann::json::error_handler_t::replace)});
}

std::string Error::to_string() const {
  Format f = format_of(kind_);
  if (runtime_) return fill(f.text, {runtime_->to_string()});
  return fill(f.text, payload_);
}

// A kind without payload prints as its bare name, such as NoParent; others list their texts, as in
// InvalidArgs("id", "open", "missing").
std::string Error::debug() const {
  Format f = format_of(kind_);
  std::string out = f.name;
  if (runtime_) return out + "(" + runtime_->debug() + ")";
  if (payload_.empty()) return out;
  out += "(";
  for (size_t i = 0; i < payload_.size(); ++i) {
    if (i) out += ", ";
    // By default dump throws on invalid UTF-8; the replace handler substitutes U+FFFD, so a
    // payload with arbitrary bytes can still be printed.
    out += nlohmann::json(payload_[i]).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return out + ")";
}

}  // namespace corvel
