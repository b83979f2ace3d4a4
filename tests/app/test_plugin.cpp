#include "tests/app/test_plugin.h"

#include <atomic>
#include <cstdio>

#include "engine/async_runtime.h"
#include "engine/webview/webview.h"
#include "engine/window/window.h"
#include "engine/app_manager.h"
#include "engine/event/emit.h"
#include "engine/ipc/channel.h"
#include "engine/ipc/command_args.h"
#include "engine/ipc/invoke.h"
#include "engine/manager/window_builder.h"
#include "engine/window/window.h"

namespace {

// "hold" is handled and never answered; "holds" says how many times it ran.
std::atomic<int> holds{0};

void big(const corvel::Invoke& invoke) {
  auto size = corvel::command_arg<size_t>(invoke, "size");
  if (!size) return invoke.resolver.reject_error(size.error());
  // Moved in: a braced list would copy the string once more.
  nlohmann::json answer = nlohmann::json::object();
  answer["data"] = std::string(*size, 'x');
  invoke.resolver.resolve(answer);
}

void bytes(const corvel::Invoke& invoke) {
  auto size = corvel::command_arg<size_t>(invoke, "size");
  if (!size) return invoke.resolver.reject_error(size.error());
  std::vector<uint8_t> out(*size);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i % 251);
  invoke.resolver.resolve_raw(std::move(out));
}

// Emits `count` events named `event` from native code, each with payload {"seq": n}, then answers.
void emit_many(const corvel::Invoke& invoke) {
  auto count = corvel::command_arg<size_t>(invoke, "count");
  if (!count) return invoke.resolver.reject_error(count.error());
  auto event = corvel::command_arg<std::string>(invoke, "event");
  if (!event) return invoke.resolver.reject_error(event.error());
  corvel::AppManager& app = *invoke.message.webview.manager();
  for (size_t n = 0; n < *count; ++n) {
    if (auto emitted = corvel::emit(app, *event, nlohmann::json{{"seq", n}}); !emitted) {
      return invoke.resolver.reject_error(emitted.error());
    }
  }
  invoke.resolver.resolve(nullptr);
}

void echo(const corvel::Invoke& invoke) {
  const corvel::InvokeBody& payload = invoke.message.payload;
  if (payload.is_raw()) return invoke.resolver.resolve_raw(payload.raw());
  // Built member by member: a braced list copies every element once more, and the benchmarks
  // time this command against a bare program that only joins texts.
  nlohmann::json answer(nlohmann::json::value_t::object);
  answer.emplace("payload", payload.json());
  answer.emplace("contentType", "json");
  invoke.resolver.resolve(std::move(answer));
}

// The menu slot of the window `label`: {id, appWide}, or null when it shows none.
void window_menu(const corvel::Invoke& invoke) {
  auto label = corvel::command_arg<std::string>(invoke, "label");
  if (!label) return invoke.resolver.reject_error(label.error());
  auto window = invoke.message.webview.app_handle().get_window(*label);
  if (!window) return invoke.resolver.reject("no window " + *label);
  auto slot = window->menu();
  if (!slot) return invoke.resolver.resolve(nullptr);
  invoke.resolver.resolve(nlohmann::json{{"id", slot->menu.id()}, {"appWide", slot->is_app_wide}});
}

// A window without a webview, titled by its label. Not on the thread that delivered the invoke.
void open_window(const corvel::Invoke& invoke) {
  auto label = corvel::command_arg<std::string>(invoke, "label");
  if (!label) return invoke.resolver.reject_error(label.error());
  corvel::WindowBuilder builder(invoke.message.webview.app_handle(), *label);
  builder.attributes.title = *label;
  builder.attributes.inner_size = corvel::LogicalSize{320, 200};
  auto window = builder.build();
  if (!window) return invoke.resolver.reject_error(window.error());
  invoke.resolver.resolve(*label);
}

// Sends each of `messages` on the script channel `channel`, in order, then drops the channel,
// which signals its end to the page.
void stream(const corvel::Invoke& invoke) {
  auto messages = corvel::command_arg<nlohmann::json>(invoke, "messages");
  if (!messages) return invoke.resolver.reject_error(messages.error());
  {
    auto channel = corvel::channel_arg(invoke, "channel");
    if (!channel) return invoke.resolver.reject_error(channel.error());
    for (const nlohmann::json& message : *messages) channel->send_json(message);
  }
  invoke.resolver.resolve(nullptr);
}

bool handle(corvel::Invoke invoke) {
  const std::string& command = invoke.message.command;
  if (command == "echo") {
    echo(invoke);
  } else if (command == "fail") {
    invoke.resolver.reject("test failure");
  } else if (command == "big") {
    // Answered from the task pool, as asynchronous commands are.
    corvel::async_runtime::spawn([invoke] { big(invoke); });
  } else if (command == "bytes") {
    bytes(invoke);
  } else if (command == "stream") {
    stream(invoke);
  } else if (command == "registered") {
    // What the managers hold now, as scripts cannot list it without the window and webview sets.
    nlohmann::json windows = nlohmann::json::array(), webviews = nlohmann::json::array();
    for (const auto& [label, window] : invoke.message.webview.app_handle().windows()) windows.push_back(label);
    for (const auto& [label, webview] : invoke.message.webview.app_handle().webviews()) webviews.push_back(label);
    invoke.resolver.resolve(nlohmann::json{{"windows", windows}, {"webviews", webviews}});
  } else if (command == "emit_many") {
    emit_many(invoke);
  } else if (command == "hold") {
    ++holds;  // the invoke, and with it the only responder, is dropped unanswered
  } else if (command == "holds") {
    invoke.resolver.resolve(holds.load());
  } else if (command == "spin") {
    // Keeps the page's main thread busy for good: its web process stops answering.
    if (auto evaluated = invoke.message.webview.eval("while (true) {}"); !evaluated) {
      return invoke.resolver.reject_error(evaluated.error()), true;
    }
    invoke.resolver.resolve(nullptr);
  } else if (command == "listeners") {
    // The script subscriptions of the calling page, as the engine holds them.
    invoke.resolver.resolve(
        invoke.message.webview.app_handle().manager()->listeners().js_listener_count(invoke.message.webview.label()));
  } else if (command == "window_menu") {
    window_menu(invoke);
  } else if (command == "open_window") {
    // Window creation tells the plugins, whose store is locked while a command runs.
    corvel::async_runtime::spawn([invoke] { open_window(invoke); });
  } else if (command == "labels") {
    invoke.resolver.resolve(nlohmann::json{{"webview", invoke.message.webview.label()},
                                           {"window", invoke.message.webview.window_label()}});
  } else {
    return false;
  }
  return true;
}

}  // namespace

void NoisyResource::close() {
  std::printf("resource closed\n");
  std::fflush(stdout);
}

// The "corvel-test" scheme the plugin brings: names the webview and the address it was asked for.
void answer_test_scheme(const std::string& label, corvel::HttpRequest request, corvel::Responder respond) {
  corvel::HttpResponse response = corvel::HttpResponse::text(200, "text/plain", label + " asked " + request.uri);
  response.headers.set("Access-Control-Allow-Origin", "*");
  respond(std::move(response));
}

std::unique_ptr<corvel::Plugin> test_plugin() {
  return corvel::PluginBuilder("test")
      .invoke_handler(handle)
      .register_uri_scheme_protocol("corvel-test", answer_test_scheme)
      .build();
}
