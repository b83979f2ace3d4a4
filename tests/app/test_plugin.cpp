#include "tests/app/test_plugin.h"

#include <cstdio>

#include "engine/async_runtime.h"
#include "engine/ipc/command_args.h"
#include "engine/ipc/invoke.h"
#include "engine/manager/window_builder.h"
#include "engine/window/window.h"

namespace {

// "nope" is admitted but handled by nobody.
const char* const kCommands[] = {"echo", "fail", "big", "bytes", "labels", "window_menu", "open_window", "nope"};
const char* const kEventCommands[] = {"listen", "unlisten", "emit", "emit_to"};
const char* const kMenuCommands[] = {
    "new", "create_default", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
    "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled", "set_enabled", "set_accelerator",
    "is_checked", "set_checked", "set_icon", "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp"};
const char* const kResourcesCommands[] = {"close"};

void big(const corvel::Invoke& invoke) {
  auto size = corvel::command_arg<size_t>(invoke, "size");
  if (!size) return invoke.resolver.reject_error(size.error());
  invoke.resolver.resolve(nlohmann::json{{"data", std::string(*size, 'x')}});
}

void bytes(const corvel::Invoke& invoke) {
  auto size = corvel::command_arg<size_t>(invoke, "size");
  if (!size) return invoke.resolver.reject_error(size.error());
  std::vector<uint8_t> out(*size);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i % 251);
  invoke.resolver.resolve_raw(std::move(out));
}

void echo(const corvel::Invoke& invoke) {
  const corvel::InvokeBody& payload = invoke.message.payload;
  if (payload.is_raw()) return invoke.resolver.resolve_raw(payload.raw());
  invoke.resolver.resolve(nlohmann::json{{"payload", payload.json()}, {"contentType", "json"}});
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

std::vector<corvel::ResolvedCommand> admit_all() {
  std::vector<corvel::ResolvedCommand> entries;
  entries.push_back({corvel::ExecutionContext::local(), {"*"}, {}, std::nullopt});
  for (const char* pattern : {"http://127.0.0.1:*/*", "http://localhost:*/*"}) {
    auto remote = corvel::RemoteUrlPattern::parse(pattern);
    if (remote) entries.push_back({corvel::ExecutionContext::remote(*remote), {"*"}, {}, std::nullopt});
  }
  return entries;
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

corvel::ResolvedTables test_access_tables() {
  corvel::ResolvedTables tables;
  for (const char* command : kCommands) tables.allowed_commands["plugin:test|" + std::string(command)] = admit_all();
  for (const char* command : kEventCommands) {
    tables.allowed_commands["plugin:event|" + std::string(command)] = admit_all();
  }
  for (const char* command : kMenuCommands) tables.allowed_commands["plugin:menu|" + std::string(command)] = admit_all();
  for (const char* command : kResourcesCommands) {
    tables.allowed_commands["plugin:resources|" + std::string(command)] = admit_all();
  }
  return tables;
}
