#pragma once
// The native runtime's error kinds; the engine wraps them as its `Runtime` error.
#include <string>

#include "runtime/result.h"

namespace corvel {

class RuntimeError {
 public:
  enum class Kind {
    CreateWebview,
    CreateWindow,
    InvalidWindowLabel,
    FailedToSendMessage,
    FailedToReceiveMessage,
    Json,
    InvalidIcon,
    FailedToGetMonitor,
    FailedToGetCursorPosition,
    InvalidHeaderName,
    InvalidHeaderValue,
    InvalidStatusCode,
    InvalidMethod,
    EventLoopClosed = 14,
    InvalidProxyUrl,
    WindowNotFound,
    WebviewRuntimeNotInstalled,
  };

  explicit RuntimeError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind() const { return kind_; }
  // The wrapped error's own text, for the kinds that carry one.
  const std::string& detail() const { return detail_; }
  std::string to_string() const;
  // Variant name and payload, for fatal texts and logs.
  std::string debug() const;

  bool operator==(const RuntimeError& other) const = default;

 private:
  Kind kind_;
  std::string detail_;
};

template <class T>
using RuntimeResult = Result<T, RuntimeError>;

}  // namespace corvel
