#pragma once
// Channels push any number of messages from native code to one page callback. Small messages
// travel inside the delivery script; large ones wait in `ChannelDataIpcQueue` until the page
// fetches them with "plugin:__CORVEL_CHANNEL__|fetch".
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/error.h"
#include "engine/ipc/invoke.h"
#include "engine/plugin.h"
#include "engine/scripts/scripts.h"

namespace corvel {

inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";
inline constexpr std::string_view kChannelPluginName = "__CORVEL_CHANNEL__";
inline constexpr std::string_view kFetchChannelDataCommand = scripts::kChannelFetchCommand;
inline constexpr std::string_view kChannelIdHeader = scripts::kChannelIdHeader;
// JSON texts shorter than this, and byte bodies shorter than the raw limit, are delivered inline.
inline constexpr size_t kMaxJsonDirectExecuteThreshold = 8192;
inline constexpr size_t kMaxRawDirectExecuteThreshold = 1024;

// Whether a body goes inside the delivery script rather than through the queue.
bool delivers_inline(const InvokeResponseBody& body);

// Managed state: the bodies waiting to be fetched, per webview label.
class ChannelDataIpcQueue {
 public:
  ChannelDataIpcQueue();

  // Stores the body for `label` and answers its data id. `still_current` runs under the queue's
  // lock; when it says no, the body is dropped and nothing is answered.
  std::optional<uint32_t> push(const std::string& label, InvokeResponseBody body,
                               const std::function<bool()>& still_current);
  // The same, for a webview that must still be the one registered under its label.
  std::optional<uint32_t> push(const Webview& webview, InvokeResponseBody body);
  // Removes and answers the body, if it is there.
  std::optional<InvokeResponseBody> take(const std::string& label, uint32_t id);
  // Drops everything a closed webview left behind.
  void remove_webview(const std::string& label);

 private:
  struct WebviewChannelDataQueue {
    uint32_t next_id = 0;
    std::unordered_map<uint32_t, InvokeResponseBody> data;
  };
  struct Inner {
    std::mutex mutex;
    std::map<std::string, WebviewChannelDataQueue> webviews;
  };
  std::unique_ptr<Inner> inner_;
};

class Channel {
 public:
  // Delivers each message as it is, with no index and no end signal.
  static Channel from_callback_fn(Webview webview, CallbackFn callback);

  CallbackFn id() const;
  // Safe from any thread; delivery failures are ignored (the page never sees the message).
  void send(InvokeResponseBody body) const;
  void send_json(const nlohmann::json& value) const;

 private:
  friend class JavaScriptChannelId;
  struct State;
  explicit Channel(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// A script channel named in a command payload: "__CHANNEL__:" and the page callback id.
class JavaScriptChannelId {
 public:
  // "invalid channel string" for a short text or a wrong prefix, "invalid channel ID" for a
  // number that is not an unsigned 32-bit decimal (one leading "+" is accepted).
  static Result<JavaScriptChannelId, std::string> parse(std::string_view text);
  // For argument extraction: anything but a valid channel string fails with the value named.
  static Result<JavaScriptChannelId, std::string> from_json(const nlohmann::json& value);

  CallbackFn id() const { return id_; }
  // A channel whose messages carry an index and which signals its end when its last copy is
  // dropped.
  Channel channel_on(const Webview& webview) const;

 private:
  explicit JavaScriptChannelId(CallbackFn id) : id_(id) {}
  CallbackFn id_;
};

// The script channel named by the payload member `key`, bound to the calling webview.
EngineResult<Channel> channel_arg(const Invoke& invoke, std::string_view key);

// The plugin "__CORVEL_CHANNEL__" with its one command, "fetch".
std::unique_ptr<Plugin> channel_plugin();

}  // namespace corvel
