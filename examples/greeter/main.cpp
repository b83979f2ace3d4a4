// A window showing an embedded page whose script calls one native command.
#include <string>

#include <corvel/engine/config/embedded_assets.h>
#include <corvel/engine/ipc/command_args.h>
#include <corvel/engine/ipc/core_manifests.h>
#include <corvel/engine/ipc/invoke.h>
#include <corvel/engine/start.h>

namespace greeter {
const corvel::EmbeddedAssets& embedded_assets();
}

namespace {

// "plugin:greeter|greet" with {"name": "..."} answers "Hello, <name>!".
bool handle(corvel::Invoke invoke) {
  // False means the command is not one of this handler's; the resolver is left untouched.
  if (invoke.message.command != "greet") return false;
  auto name = corvel::command_arg<std::string>(invoke, "name");
  if (!name) {
    invoke.resolver.reject_error(name.error());
  } else {
    invoke.resolver.resolve(nlohmann::json("Hello, " + *name + "!"));
  }
  // True after a rejection as well, since the command was recognised and has its answer.
  return true;
}

// Admits the one command, and only for the application's own pages.
corvel::ResolvedTables access_list() {
  corvel::ResolvedTables tables;
  // The key joins the plugin name given in main() to the command tested in handle(), so renaming
  // either means changing it here too.
  tables.allowed_commands["plugin:greeter|greet"] = {{corvel::ExecutionContext::local(), {"main"}, {}, std::nullopt}};
  return tables;
}

corvel::Context make_context() {
  corvel::Context context;
  context.config.product_name = "Greeter";
  context.config.version = "1.0.0";
  context.config.identifier = "org.corvel.greeter";
  corvel::WindowConfig window;
  window.title = "Greeter";
  window.url = corvel::WebviewUrl{corvel::WebviewUrl::Kind::AppPath, "index.html"};
  window.width = 420;
  window.height = 300;
  context.config.app.windows.push_back(window);
  // Aliasing an empty shared_ptr gives a pointer that owns nothing and deletes nothing, so the
  // assets must outlive every copy of it.
  context.assets = std::shared_ptr<const corvel::Assets>(std::shared_ptr<void>(), &greeter::embedded_assets());
  // The parse result is dereferenced unchecked, so the literal must stay a valid version.
  context.package_info = {"Greeter", *corvel::SemVer::parse("1.0.0"), "Corvel", "A greeting from native code",
                          "greeter"};
  context.runtime_authority = corvel::RuntimeAuthority(corvel::core_manifests(), access_list());
  return context;
}

}  // namespace

int main() {
  corvel::Builder builder;
  builder.plugin(corvel::PluginBuilder("greeter").invoke_handler(handle).build());
  // The builder is moved away here, so plugins must be added before; make_context is handed over
  // uncalled.
  corvel::start(std::move(builder), make_context);
}
