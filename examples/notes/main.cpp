// Notes: an editor window whose every change is saved by native code, which tells every window
// with the event "note-saved"; a preview window names itself after the last note. The
// application menu's "Clear" (Ctrl+K) empties the note from native code ("note-cleared").
#include <cstdint>
#include <mutex>
#include <string>

#include <corvel/engine/app.h>
#include <corvel/engine/app_manager.h>
#include <corvel/engine/event/emit.h>
#include <corvel/engine/ipc/command_args.h>
#include <corvel/engine/ipc/invoke.h>
#include <corvel/engine/menu/menu.h>
#include <corvel/engine/start.h>

// Compiled from app.json, capabilities/ and permissions/ by corvel_context().
namespace notes {
corvel::Context make_context();
}

namespace {

// The note as last saved, and how many times it was saved.
struct Note {
  std::mutex mutex;
  std::string text;
  uint64_t saves = 0;
};

Note& note() {
  static Note instance;
  return instance;
}

// "plugin:notes|save" with {"text": "..."}: keeps the text, tells every window, answers the count.
bool handle(corvel::Invoke invoke) {
  if (invoke.message.command != "save") return false;
  auto text = corvel::command_arg<std::string>(invoke, "text");
  if (!text) {
    invoke.resolver.reject_error(text.error());
    return true;
  }
  uint64_t saves = 0;
  {
    std::lock_guard lock(note().mutex);
    note().text = *text;
    saves = ++note().saves;
  }
  auto told = corvel::emit(*invoke.message.webview.manager(), "note-saved", {{"text", *text}, {"saves", saves}});
  if (!told) {
    invoke.resolver.reject_error(told.error());
  } else {
    invoke.resolver.resolve(saves);
  }
  return true;
}

// The application menu: "Note" with "Clear".
corvel::Result<void, std::string> add_menu(corvel::App& app) {
  const corvel::AppHandle& handle = app.handle();
  auto clear = corvel::MenuItem::create(handle, "clear", "Clear", true, "<Primary>k");
  auto submenu = corvel::Submenu::create(handle, "note", "Note", true);
  auto menu = corvel::Menu::create(handle);
  if (!clear || !submenu || !menu) return corvel::fail(std::string("the menu could not be made"));
  if (auto added = submenu->append(*clear); !added) return corvel::fail(added.error().to_string());
  if (auto added = menu->append(*submenu); !added) return corvel::fail(added.error().to_string());
  if (auto set = handle.set_menu(*menu); !set) return corvel::fail(set.error().to_string());
  return {};
}

void on_menu(const corvel::AppHandle& handle, const corvel::run_event::MenuEvent& event) {
  if (event.id != "clear") return;
  {
    std::lock_guard lock(note().mutex);
    note().text.clear();
  }
  (void)corvel::emit(*handle.manager(), "note-cleared", nullptr);
}

}  // namespace

int main() {
  corvel::Builder builder;
  builder.plugin(corvel::PluginBuilder("notes").invoke_handler(handle).build());
  builder.setup(add_menu);
  builder.on_menu_event(on_menu);
  corvel::start(std::move(builder), notes::make_context);
}
