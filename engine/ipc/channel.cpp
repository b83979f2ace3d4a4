/*
 * Pushes messages from native code into a page callback and serves the bodies too large to travel
 * inside a script. A send picks one of two paths by size: the body is written into the evaluated
 * script, or it is parked in the queue under the webview's label and the script carries only its
 * data id. The page then calls the fetch command with that id in a header, which takes the body
 * out. Copies of a channel share one state, so they draw indices from one counter, and dropping
 * the last copy of a script channel signals its end.
 */
#include "engine/ipc/channel.h"

#include <glib.h>

#include <atomic>

#include "engine/app_manager.h"
#include "engine/ipc/command_args.h"
#include "runtime/scheme/header_syntax.h"
#include "engine/scripts/scripts.h"
#include "engine/scripts/template.h"

namespace corvel {

namespace {

// Decimal digits only: empty text, a sign, leading space or a value above 4294967295 gives
// nothing.
std::optional<uint32_t> parse_u32(const std::string& text) {
  guint64 number = 0;
  if (!g_ascii_string_to_unsigned(text.c_str(), 10, 0, G_MAXUINT32, &number, nullptr)) return std::nullopt;
  return static_cast<uint32_t>(number);
}

}  // namespace

// Both limits are exclusive: a JSON text of 8191 bytes goes inline, one of 8192 is queued.
bool delivers_inline(const InvokeResponseBody& body) {
  return body.is_raw() ? body.raw().size() < kMaxRawDirectExecuteThreshold
                       : body.json().size() < kMaxJsonDirectExecuteThreshold;
}

// ---- queue -----------------------------------------------------------------------------------

ChannelDataIpcQueue::ChannelDataIpcQueue() : inner_(std::make_unique<Inner>()) {}

std::optional<uint32_t> ChannelDataIpcQueue::push(const std::string& label, InvokeResponseBody body,
                                                  const std::function<bool()>& still_current) {
  std::lock_guard lock(inner_->mutex);
  // Checked under the same lock that `remove_webview` takes, so a webview unregistered before its
  // queue is removed cannot gain a body afterwards. It also comes before the map lookup below,
  // which would create a queue for a label that has none.
  if (!still_current()) return std::nullopt;
  WebviewChannelDataQueue& queue = inner_->webviews[label];
  // The counter wraps to 0 after 4294967295, so an id whose body still waits is skipped; otherwise
  // `emplace` would keep the old body and lose the new one.
  uint32_t id = queue.next_id++;
  while (queue.data.contains(id)) id = queue.next_id++;
  queue.data.emplace(id, std::move(body));
  return id;
}

std::optional<uint32_t> ChannelDataIpcQueue::push(const Webview& webview, InvokeResponseBody body) {
  return push(webview.label(), std::move(body), [&webview] {
    // Compares the webview itself, not just its label: a label may by now belong to another
    // webview, which must not be handed this body.
    const auto current = webview.manager()->webviews().get(webview.label());
    return current && current->same_as(webview);
  });
}

std::optional<InvokeResponseBody> ChannelDataIpcQueue::take(const std::string& label, uint32_t id) {
  std::lock_guard lock(inner_->mutex);
  const auto queue = inner_->webviews.find(label);
  if (queue == inner_->webviews.end()) return std::nullopt;
  const auto entry = queue->second.data.find(id);
  if (entry == queue->second.data.end()) return std::nullopt;
  // Moved out before the erase destroys the entry. A body can be taken once; a second take of the
  // same id finds nothing.
  std::optional<InvokeResponseBody> body(std::move(entry->second));
  queue->second.data.erase(entry);
  return body;
}

void ChannelDataIpcQueue::remove_webview(const std::string& label) {
  std::lock_guard lock(inner_->mutex);
  // The id counter goes too, so a later webview with this label starts again at 0.
  inner_->webviews.erase(label);
}

// ---- channels --------------------------------------------------------------------------------

struct Channel::State {
  Webview webview;
  CallbackFn callback;
  bool indexed;  // a script channel: messages carry an index, and the end is signalled
  std::atomic<uint64_t> next_index{0};

  State(Webview webview, CallbackFn callback, bool indexed)
      : webview(std::move(webview)), callback(callback), indexed(indexed) {}
  // A copy would split the index counter and signal the end a second time.
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  // Runs on whichever thread drops the last copy. The end value carries the count of indices
  // handed out: after messages 0, 1 and 2 it is 3.
  ~State() {
    if (!indexed) return;
    (void)webview.eval_callback(scripts::callback_script(callback, scripts::script_channel_end_value(next_index.load())));
  }

  void deliver(InvokeResponseBody body, std::optional<uint64_t> index) const {
    if (delivers_inline(body)) {
      (void)webview.eval_callback(scripts::callback_script(callback, inline_value(body, index)));
      return;
    }
    const auto data_id = webview.app_handle().state<ChannelDataIpcQueue>()->push(webview, std::move(body));
    // The webview is no longer the registered one, so the message is dropped without a script.
    if (!data_id) return;
    (void)webview.eval_callback(index ? scripts::script_channel_fetch_script(*data_id, callback, *index)
                             : scripts::channel_fetch_script(*data_id, callback));
  }

  static std::string inline_value(const InvokeResponseBody& body, std::optional<uint64_t> index) {
    if (body.is_raw()) {
      return index ? scripts::script_channel_bytes_value(body.raw(), *index) : scripts::bytes_value(body.raw());
    }
    return index ? scripts::script_channel_message_value(body.json(), *index) : body.json();
  }
};

Channel Channel::from_callback_fn(Webview webview, CallbackFn callback) {
  return Channel(std::make_shared<State>(std::move(webview), callback, false));
}

CallbackFn Channel::id() const { return state_->callback; }

void Channel::send(InvokeResponseBody body) const {
  State& state = *state_;
  if (!state.indexed) return state.deliver(std::move(body), std::nullopt);
  // The atomic step gives concurrent senders distinct indices, though their scripts may be
  // evaluated in another order.
  const uint64_t index = state.next_index.fetch_add(1);
  const auto& interceptor = state.webview.manager()->webviews().channel_interceptor;
  // An interceptor that returns true has consumed the message, yet its index stays spent and
  // counts towards the end value. The body is moved only after this call, so the interceptor sees
  // it whole.
  if (interceptor && interceptor(state.webview, state.callback, static_cast<uint32_t>(index), body)) return;
  state.deliver(std::move(body), index);
}

void Channel::send_json(const nlohmann::json& value) const {
  send(InvokeResponseBody::json_text(scripts::json_text(value)));
}

Result<JavaScriptChannelId, std::string> JavaScriptChannelId::parse(std::string_view text) {
  if (!text.starts_with(kChannelPrefix)) return fail(std::string("invalid channel string"));
  std::string_view number = text.substr(kChannelPrefix.size());
  // Strips a single plus: "__CHANNEL__:+7" gives 7, while "++7" leaves a sign that `parse_u32`
  // refuses.
  if (number.starts_with('+')) number.remove_prefix(1);
  const auto id = parse_u32(std::string(number));
  if (!id) return fail(std::string("invalid channel ID"));
  return JavaScriptChannelId(*id);
}

Result<JavaScriptChannelId, std::string> JavaScriptChannelId::from_json(const nlohmann::json& value) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    // The specific reason from `parse` is discarded; the caller gets one message that quotes the
    // value.
    if (auto id = parse(text)) return *id;
    return fail("invalid channel value `" + text + "`, expected a string in the `" + std::string(kChannelPrefix) +
                "ID` format");
  }
  return fail("invalid channel value `" + scripts::json_text(value) + "`, expected a string in the `" +
              std::string(kChannelPrefix) + "ID` format");
}

// Each call makes a fresh state, so two channels built from one id both count from 0 and both
// signal an end. Copy the channel to share it.
Channel JavaScriptChannelId::channel_on(const Webview& webview) const {
  return Channel(std::make_shared<Channel::State>(webview, id_, true));
}

EngineResult<Channel> channel_arg(const Invoke& invoke, std::string_view key) {
  auto id = command_arg<JavaScriptChannelId>(invoke, key, JavaScriptChannelId::from_json);
  if (!id) return fail(std::move(id).error());
  return id->channel_on(invoke.message.webview);
}

// ---- the fetch command -----------------------------------------------------------------------

namespace {

void fetch(const Invoke& invoke) {
  const InvokeResolver& resolver = invoke.resolver;
  auto queue = state_arg<ChannelDataIpcQueue>(invoke, "cache");
  if (!queue) return resolver.reject_error(queue.error());
  const auto header = invoke.message.headers.get(kChannelIdHeader);
  // No plus is stripped here, so "+7" is refused although a channel id accepts it. A malformed
  // header gets the same answer as an absent one.
  const auto id = header && http_syntax::is_visible_ascii(*header) ? parse_u32(*header) : std::nullopt;
  if (!id) return resolver.reject("missing channel id header");
  // The label comes from the calling webview, not the request's data, so a page reaches only
  // bodies queued under its own label.
  auto body = (*queue)->take(invoke.message.webview.label(), *id);
  if (!body) return resolver.reject("data not found");
  resolver.respond(std::move(*body));
}

}  // namespace

std::unique_ptr<Plugin> channel_plugin() {
  return PluginBuilder(std::string(kChannelPluginName))
      .invoke_handler([](Invoke invoke) {
        if (invoke.message.command != "fetch") return false;
        fetch(invoke);
        // True even when the fetch was rejected, since the resolver has already been answered.
        return true;
      })
      .build();
}

}  // namespace corvel
