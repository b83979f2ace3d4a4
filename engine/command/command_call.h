#pragma once
// One call as a command body sees it: the context parameters taken from the invoke (application,
// calling webview, its window) and the JSON parameters read from the body under fixed keys.
#include <optional>
#include <string>
#include <string_view>

#include "engine/app_manager.h"
#include "engine/error.h"
#include "engine/ipc/authority.h"
#include "engine/ipc/command_args.h"
#include "engine/ipc/invoke.h"
#include "engine/json/json_read.h"
#include "engine/webview/webview.h"
#include "engine/window/window.h"

/// Propagates a failed result out of the enclosing function, else binds its value:
/// `CORVEL_TRY(int32_t code, call.arg<int32_t>("code"));`
#define CORVEL_TRY_CONCAT_INNER(a, b) a##b
#define CORVEL_TRY_CONCAT(a, b) CORVEL_TRY_CONCAT_INNER(a, b)
#define CORVEL_TRY_IMPL(decl, expr, tmp)                   \
  auto tmp = (expr);                                       \
  if (!tmp) return ::corvel::fail(std::move(tmp).error()); \
  decl = std::move(tmp).value()
#define CORVEL_TRY(decl, expr) CORVEL_TRY_IMPL(decl, expr, CORVEL_TRY_CONCAT(corvel_try_, __LINE__))
/// Propagates a failed result without a value out of the enclosing function.
#define CORVEL_CHECK(expr)                                                                      \
  do {                                                                                          \
    if (auto corvel_check = (expr); !corvel_check) return ::corvel::fail(std::move(corvel_check).error()); \
  } while (0)

namespace corvel {

/// Converts one JSON value of an argument, or says why it cannot.
template <class T>
using ArgReader = json_read::Read<T> (*)(const nlohmann::json&);

/// The reason an argument reader gives for a configuration reader's error: its own text.
inline std::string reader_reason(const Error& error) {
  return error.kind() == Error::Kind::Json && !error.payload().empty() ? error.payload().front() : error.to_string();
}

/// A reader from the configuration's `*_from_json` functions: the argument's reason is their text.
template <auto FromJson>
auto json_reader(const nlohmann::json& value)
    -> json_read::Read<typename std::decay_t<decltype(FromJson(value).value())>> {
  auto read = FromJson(value);
  if (!read) return fail(reader_reason(read.error()));
  return std::move(read).value();
}

/// The same for readers of an argument's text (`*_from_text`).
template <auto FromText>
auto text_reader(std::string_view text)
    -> json_read::Read<typename std::decay_t<decltype(FromText(text).value())>> {
  auto read = FromText(text);
  if (!read) return fail(reader_reason(read.error()));
  return std::move(read).value();
}

/// The scope values of the access entries that admitted a call, decoded as `T`.
template <class T>
struct CallScope {
  std::vector<std::shared_ptr<const T>> allow;  ///< values that admit
  std::vector<std::shared_ptr<const T>> deny;   ///< values that refuse, whatever admits
};

/// One call of a command, as its body sees it: the invoke, its caller and its arguments.
class CommandCall {
 public:
  /// A view of the invoke; the invoke outlives it.
  explicit CommandCall(const Invoke& invoke) : invoke_(invoke) {}

  /// The invoke being answered.
  const Invoke& invoke() const { return invoke_; }
  /// The command's name as the page sent it.
  const std::string& command() const { return invoke_.message.command; }
  /// The application.
  const AppHandle& app() const { return invoke_.message.webview.app_handle(); }
  /// The webview whose page called.
  const Webview& webview() const { return invoke_.message.webview; }
  /// For a command that answers later (`CommandValue::later()`): copies share the one answer.
  const InvokeResolver& resolver() const { return invoke_.resolver; }
  /// The window that holds the calling webview.
  EngineResult<Window> window() const;

  /// A required argument: a missing key or a value of the wrong shape is `InvalidArgs`.
  template <class T>
  EngineResult<T> arg(std::string_view key, ArgReader<T> read = &json_read::Reader<T>::read) const {
    return command_arg<T>(invoke_, key, read);
  }
  /// An optional argument: a missing key or JSON null is not given.
  template <class T>
  EngineResult<std::optional<T>> optional_arg(std::string_view key,
                                              ArgReader<T> read = &json_read::Reader<T>::read) const {
    return optional_command_arg<T>(invoke_, key, read);
  }

  /// A required argument read from its text as written (member order, keys given twice).
  template <class T>
  EngineResult<T> text_arg(std::string_view key, json_read::Read<T> (*read)(std::string_view)) const {
    return command_text_arg<T>(invoke_, key, read);
  }

  /// The scope values of the access entries that admitted this call, decoded as `T`, with the
  /// plugin's global scope. Empty when the access list did not apply to the call.
  template <class T>
  EngineResult<CallScope<T>> scope(std::string_view plugin) const;

  /// The window named by the optional `label` argument; absent, null or empty: the caller's window.
  /// An unknown label is `WindowNotFound`.
  EngineResult<Window> labelled_window() const;
  /// The webview named by `label` in the same way; an unknown label is `WebviewNotFound`.
  EngineResult<Webview> labelled_webview() const;

 private:
  const Invoke& invoke_;
};

template <class T>
EngineResult<CallScope<T>> CommandCall::scope(std::string_view plugin) const {
  CallScope<T> out;
  if (!invoke_.acl) return out;
  auto add = [&out](const DecodedScope<T>& decoded) {
    out.allow.insert(out.allow.end(), decoded.allow.begin(), decoded.allow.end());
    out.deny.insert(out.deny.end(), decoded.deny.begin(), decoded.deny.end());
  };
  return app().manager()->with_authority([&](const RuntimeAuthority& authority) -> EngineResult<CallScope<T>> {
    const ScopeManager& scopes = authority.scope_manager();
    for (const ResolvedCommand& entry : *invoke_.acl) {
      if (!entry.scope_id) continue;
      CORVEL_TRY(auto decoded, scopes.decoded_command_scope<T>(*entry.scope_id));
      add(*decoded);
    }
    CORVEL_TRY(auto global, scopes.decoded_global_scope<T>(plugin));
    add(*global);
    return out;
  });
}

}  // namespace corvel
