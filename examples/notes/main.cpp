// Notes: an editor window whose every change is saved by native code, which tells every window
// with the event "note-saved"; a preview window names itself after the last note. The note is
// opened from and saved to files the user chooses in the desktop's dialogs, and copied to the
// clipboard. The application menu's items reach the editor as the event "note-menu"; "Clear"
// (Ctrl+K) empties the note from native code ("note-cleared").
#include <glib.h>

#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>

#include <corvel/engine/app.h>
#include <corvel/engine/app_manager.h>
#include <corvel/engine/async_runtime.h>
#include <corvel/engine/config/package_info.h>
#include <corvel/engine/env.h>
#include <corvel/engine/event/emit.h>
#include <corvel/engine/ipc/command_args.h>
#include <corvel/engine/ipc/invoke.h>
#include <corvel/engine/menu/menu.h>
#include <corvel/engine/plugins/clipboard/clipboard_plugin.h>
#include <corvel/engine/plugins/dialog/dialog_plugin.h>
#include <corvel/engine/scope/path_scope.h>
#include <corvel/engine/start.h>

// Compiled from app.json, capabilities/ and permissions/ by corvel_context().
namespace notes {
corvel::Context make_context();
}

namespace {

// A note is text a person writes; anything larger is not one, and would sit whole in memory.
constexpr std::size_t kMaxNoteBytes = 8 * 1024 * 1024;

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

corvel::Error refusal(std::string message) { return corvel::Error::anyhow(std::move(message)); }

// "plugin:notes|save" with {"text": "..."}: keeps the text, tells every window, answers the count.
void save(const corvel::Invoke& invoke) {
  auto text = corvel::command_arg<std::string>(invoke, "text");
  if (!text) return invoke.resolver.reject_error(text.error());
  uint64_t saves = 0;
  {
    std::lock_guard lock(note().mutex);
    note().text = *text;
    saves = ++note().saves;
  }
  auto told = corvel::emit(*invoke.message.webview.manager(), "note-saved", {{"text", *text}, {"saves", saves}});
  if (!told) return invoke.resolver.reject_error(told.error());
  invoke.resolver.resolve(saves);
}

// The call's "path", if the user chose it in one of the engine's dialogs during this run. The page
// names the path, but only the person using the application decides which files it may touch.
corvel::EngineResult<std::string> chosen_path(const corvel::Invoke& invoke) {
  auto path = corvel::command_arg<std::string>(invoke, "path");
  if (!path) return corvel::fail(path.error());
  auto checked = corvel::checked_absolute_path(*path);
  if (!checked) return corvel::fail(checked.error());
  auto scopes = invoke.message.webview.app_handle().try_state<corvel::Scopes>();
  if (!scopes || !scopes->paths->admits(*checked)) {
    return corvel::fail(refusal("notes opens and saves only files chosen in its dialogs, and " + *checked +
                                " was not chosen"));
  }
  return checked;
}

corvel::EngineResult<std::string> read_note(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return corvel::fail(refusal("cannot open " + path));
  // One byte more than a note may hold tells a file that is too large, however it changes meanwhile.
  std::string text(kMaxNoteBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return corvel::fail(refusal("cannot read " + path));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxNoteBytes) return corvel::fail(refusal(path + " is larger than a note may be (8 MiB)"));
  if (!g_utf8_validate_len(text.data(), text.size(), nullptr)) {
    return corvel::fail(refusal(path + " is not UTF-8 text"));
  }
  return text;
}

// Replaced whole (written beside, then renamed over), so a failed save leaves the old file as it was.
corvel::EngineResult<void> write_note(const std::string& path, const std::string& text) {
  GError* error = nullptr;
  if (!g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), &error)) {
    std::string message = "cannot save " + path + ": " + error->message;
    g_error_free(error);
    return corvel::fail(refusal(std::move(message)));
  }
  return {};
}

// "plugin:notes|load" with {"path"}: the file's text. Files are read off the main thread.
void load(const corvel::Invoke& invoke) {
  auto path = chosen_path(invoke);
  if (!path) return invoke.resolver.reject_error(path.error());
  corvel::async_runtime::spawn([resolver = invoke.resolver, path = *path] {
    auto text = read_note(path);
    if (!text) return resolver.reject_error(text.error());
    resolver.resolve(*text);
  });
}

// "plugin:notes|save_to" with {"path", "text"}: writes the note to the file.
void save_to(const corvel::Invoke& invoke) {
  auto path = chosen_path(invoke);
  if (!path) return invoke.resolver.reject_error(path.error());
  auto text = corvel::command_arg<std::string>(invoke, "text");
  if (!text) return invoke.resolver.reject_error(text.error());
  if (text->size() > kMaxNoteBytes) return invoke.resolver.reject_error(refusal("the note is larger than 8 MiB"));
  corvel::async_runtime::spawn([resolver = invoke.resolver, path = *path, text = std::move(*text)] {
    auto written = write_note(path, text);
    if (!written) return resolver.reject_error(written.error());
    resolver.resolve(nullptr);
  });
}

bool handle(corvel::Invoke invoke) {
  const std::string& command = invoke.message.command;
  if (command == "save") {
    save(invoke);
  } else if (command == "load") {
    load(invoke);
  } else if (command == "save_to") {
    save_to(invoke);
  } else {
    return false;
  }
  return true;
}

// The engine's standard About item, with what the configuration says of the application.
corvel::EngineResult<corvel::PredefinedMenuItem> about_item(const corvel::AppHandle& handle) {
  const corvel::PackageInfo& package = handle.package_info();
  corvel::AboutMetadata about;
  about.name = package.name;
  about.version = package.version.to_string();
  about.comments = package.description;
  return corvel::PredefinedMenuItem::create(handle, corvel::PredefinedKind::About, std::nullopt, std::move(about));
}

// The application menu: "Note" with "Open...", "Save", "Save As...", "Copy Note", "Clear" and "About".
corvel::Result<void, std::string> add_menu(corvel::App& app) {
  const corvel::AppHandle& handle = app.handle();
  auto submenu = corvel::Submenu::create(handle, "note", "Note", true);
  auto menu = corvel::Menu::create(handle);
  if (!submenu || !menu) return corvel::fail(std::string("the menu could not be made"));
  const struct {
    const char* id;
    const char* text;
    const char* accelerator;
  } items[] = {
      {"open", "_Open...", "<Primary>o"},   {"save", "_Save", "<Primary>s"},
      {"save-as", "Save _As...", "<Primary><Shift>s"}, {"copy", "_Copy Note", "<Primary><Shift>c"},
      {"clear", "C_lear", "<Primary>k"},
  };
  for (const auto& item : items) {
    auto made = corvel::MenuItem::create(handle, item.id, item.text, true, item.accelerator);
    if (!made) return corvel::fail(made.error().to_string());
    if (auto added = submenu->append(*made); !added) return corvel::fail(added.error().to_string());
  }
  auto separator = corvel::PredefinedMenuItem::create(handle, corvel::PredefinedKind::Separator);
  auto about = about_item(handle);
  if (!separator || !about) return corvel::fail(std::string("the menu's About item could not be made"));
  if (auto added = submenu->append(*separator); !added) return corvel::fail(added.error().to_string());
  if (auto added = submenu->append(*about); !added) return corvel::fail(added.error().to_string());
  if (auto added = menu->append(*submenu); !added) return corvel::fail(added.error().to_string());
  if (auto set = handle.set_menu(*menu); !set) return corvel::fail(set.error().to_string());
  return {};
}

void on_menu(const corvel::AppHandle& handle, const corvel::run_event::MenuEvent& event) {
  if (event.id != "clear") {
    // Choosing files and copying happen in the editor, through the dialog and clipboard plugins.
    (void)corvel::emit(*handle.manager(), "note-menu", {{"action", event.id}});
    return;
  }
  {
    std::lock_guard lock(note().mutex);
    note().text.clear();
  }
  (void)corvel::emit(*handle.manager(), "note-cleared", nullptr);
}

}  // namespace

int main() {
  corvel::Builder builder;
  builder.plugin(corvel::dialog_plugin());
  builder.plugin(corvel::clipboard_plugin());
  builder.plugin(corvel::PluginBuilder("notes").invoke_handler(handle).build());
  builder.setup(add_menu);
  builder.on_menu_event(on_menu);
  corvel::start(std::move(builder), notes::make_context);
}
