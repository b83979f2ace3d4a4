/*
 * Models a failure as a kind plus the texts its message needs, while errors from the runtime layer
 * are kept whole instead of being flattened to text. The named factories arrange payloads in the
 * order the message templates expect. Callers can branch on kind() without parsing messages, and
 * EngineResult pairs this error type with any success type.
 */
#pragma once
// The engine's one error value. Every fallible engine operation returns it; a failed command
// answers its caller with the display text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/error.h"

namespace corvel {

class Error {
 public:
  // A new kind also needs a case in format_of in error.cpp, or it displays as "unknown error".
  enum class Kind {
    Runtime,
    WindowLabelAlreadyExists,
    WebviewLabelAlreadyExists,
    CannotReparentWebviewWindow,
    AssetNotFound,
    Json,
    Io,
    InvalidIcon,
    InvalidArgs,
    Setup,
    PluginInitialization,
    InvalidUrl,
    JoinError,
    InvalidWebviewUrl,
    GlobPattern,
    InvalidWindowHandle,
    FailedToReceiveMessage,
    Menu,
    BadMenuIcon,
    NoParent,
    NoExtension,
    NoBasename,
    NonUtf8Path,
    CurrentDir,
    UnknownPath,
    InvalidAppDirectoriesOverride,
    WindowNotFound,
    BadResourceId,
    Anyhow,
    WebviewNotFound,
    UnstableFeatureNotSupported,
    CannotDeserializeScope,
    RawHandleError,
    Csprng,
    InvokeKey,
    IllegalEventName,
    ChannelRecv,
    UnexpectedMenuKind,
  };

  // Payload texts in the order the display text inserts them.
  Error(Kind kind, std::vector<std::string> payload = {});
  Error(RuntimeError runtime);  // NOLINT: runtime errors convert implicitly, as `Runtime`

  static Error runtime(RuntimeError::Kind kind, std::string detail = {}) {
    return Error(RuntimeError(kind, std::move(detail)));
  }
  // The command is the first parameter, but the payload starts with the key because the message
  // names the key before the command.
  static Error invalid_args(const std::string& command, const std::string& key, const std::string& reason) {
    return Error(Kind::InvalidArgs, {key, command, reason});
  }
  static Error anyhow(std::string text) { return Error(Kind::Anyhow, {std::move(text)}); }
  static Error io(std::string text) { return Error(Kind::Io, {std::move(text)}); }
  static Error json(std::string text) { return Error(Kind::Json, {std::move(text)}); }
  static Error bad_resource_id(uint32_t rid) { return Error(Kind::BadResourceId, {std::to_string(rid)}); }
  static Error illegal_event_name(const std::string& name);

  Kind kind() const { return kind_; }
  const std::vector<std::string>& payload() const { return payload_; }
  const std::optional<RuntimeError>& runtime_error() const { return runtime_; }

  std::string to_string() const;
  std::string debug() const;

  // Kind, payload and runtime error all take part, so two errors of one kind with different texts
  // are unequal.
  bool operator==(const Error& other) const = default;

 private:
  Kind kind_;
  std::vector<std::string> payload_;
  // Set only by the RuntimeError constructor, which also makes the kind Runtime; when present,
  // both text forms use it in place of payload_.
  std::optional<RuntimeError> runtime_;
};

template <class T>
using EngineResult = Result<T, Error>;

}  // namespace corvel
