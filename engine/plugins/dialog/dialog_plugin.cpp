/*
 * Opens the desktop's file and message dialogs for a page and answers once the user is done. The
 * options are read first, then `choose` or `tell` finds the desktop and the calling window, builds
 * the callback that will answer, and hands both over with the request. For file dialogs that
 * callback also grants the chosen paths, so a path is usable by the time the page receives it.
 */
#include "engine/plugins/dialog/dialog_plugin.h"

#include "engine/command/command_set.h"
#include "engine/env.h"
#include "engine/plugins/desktop_call.h"
#include "engine/plugins/dialog/dialog_options.h"

namespace corvel {
namespace {

using Paths = std::optional<std::vector<std::string>>;

// Chosen paths are granted to the application before the page hears of them.
void grant(const AppHandle& app, const std::vector<std::string>& paths, bool folders) {
  auto scopes = app.try_state<Scopes>();
  // Without managed scopes there is nothing to record the grant in, and the page still gets its
  // paths.
  if (!scopes) return;
  for (const std::string& path : paths) folders ? scopes->paths->grant_folder(path) : scopes->paths->grant_file(path);
}

CommandResult choose(const CommandCall& call, FileDialogRequest request) {
  CORVEL_TRY(DesktopCall desktop, desktop_call(call));
  // Both flags are copied out here because the request is moved into the dialog call, while the
  // callback needs them after the user has chosen.
  const bool folders = request.kind == FileDialogRequest::Kind::folder;
  const bool many = request.multiple;
  auto answer = answer_with<Paths>(call, [app = call.app(), folders, many](Paths paths) -> nlohmann::json {
    if (!paths) return nullptr;
    grant(app, *paths, folders);
    // The shape follows what was asked, not how many were chosen: with `multiple`, a single file
    // still comes back as a list of one.
    if (many) return *paths;
    // Relies on a choice holding at least one path; cancelling arrives as no list and has already
    // been answered with null.
    return paths->front();
  });
  desktop.desktop->file_dialog(desktop.window, std::move(request), std::move(answer));
  return CommandValue::later();
}

// The options of a file dialog may be left out.
EngineResult<FileDialogRequest> chooser_options(const CommandCall& call,
                                                json_read::Read<FileDialogRequest> (*read)(const nlohmann::json&)) {
  CORVEL_TRY(auto request, call.optional_arg<FileDialogRequest>("options", read));
  if (request) return std::move(*request);
  // Omitted options go through the same reader as null, so the defaults live in one place. The
  // result is unwrapped unchecked, so the reader must keep accepting null: a required field added
  // to open or save would break this.
  auto defaults = read(nullptr);
  return std::move(defaults).value();
}

CommandResult open(const CommandCall& call) {
  CORVEL_TRY(auto request, chooser_options(call, &dialog_options::read_open));
  return choose(call, std::move(request));
}

CommandResult save(const CommandCall& call) {
  CORVEL_TRY(auto request, chooser_options(call, &dialog_options::read_save));
  return choose(call, std::move(request));
}

CommandResult tell(const CommandCall& call, MessageRequest request) {
  CORVEL_TRY(DesktopCall desktop, desktop_call(call));
  // Copied before the request is moved away, since the callback turns the pressed index back into
  // text.
  auto buttons = request.buttons;
  auto answer = answer_with<std::optional<size_t>>(call, [buttons](std::optional<size_t> pressed) -> nlohmann::json {
    // `read_message` sets no buttons, so a message answers null however it is closed; a question
    // does so only when dismissed.
    if (!pressed || buttons.empty()) return nullptr;
    // With buttons ["Save", "Discard"], a pressed index of 1 answers "Discard".
    return buttons.at(*pressed);
  });
  desktop.desktop->message_dialog(desktop.window, std::move(request), std::move(answer));
  return CommandValue::later();
}

CommandResult message(const CommandCall& call) {
  CORVEL_TRY(auto request, call.arg<MessageRequest>("options", &dialog_options::read_message));
  return tell(call, std::move(request));
}

CommandResult ask(const CommandCall& call) {
  CORVEL_TRY(auto request, call.arg<MessageRequest>("options", &dialog_options::read_ask));
  return tell(call, std::move(request));
}

constexpr Command kCommands[] = {
    {"open", Runs::at_once, open},
    {"save", Runs::at_once, save},
    {"message", Runs::at_once, message},
    {"ask", Runs::at_once, ask},
};

}  // namespace

std::unique_ptr<Plugin> dialog_plugin() { return command_set("dialog", kCommands).build(); }

}  // namespace corvel
