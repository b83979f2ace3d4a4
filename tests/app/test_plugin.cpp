#include "tests/app/test_plugin.h"

#include <atomic>
#include <cstdio>

#include "engine/async_runtime.h"
#include "engine/ipc/command_args.h"
#include "engine/ipc/invoke.h"

namespace {

// "nope" is admitted but handled by nobody. "hold" is handled and never answered; "holds" says
// how many times it ran.
const char* const kCommands[] = {"echo", "fail", "big", "bytes", "labels", "nope", "hold", "holds"};
std::atomic<int> holds{0};
const char* const kEventCommands[] = {"listen", "unlisten", "emit", "emit_to"};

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
  } else if (command == "hold") {
    ++holds;  // the invoke, and with it the only responder, is dropped unanswered
  } else if (command == "holds") {
    invoke.resolver.resolve(holds.load());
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
  return tables;
}
