#pragma once
// The options pages give the dialog commands, read into what the desktop's dialogs are asked.
//   open:    {title?, folder?, filters?, multiple?, directory?}
//   save:    {title?, folder?, filters?, suggestedName?, confirmOverwrite?}
//   message: {message, title?, kind?: "info" | "warning" | "error"}
//   ask:     {message, title?, kind?, buttons: [first, second]}
// A filter is {name, patterns?: ["*.txt"], mimeTypes?: ["text/plain"]}, with at least one of the two.
#include "engine/json/json_read.h"
#include "runtime/desktop_dispatch.h"

namespace corvel::dialog_options {

json_read::Read<FileDialogRequest> read_open(const nlohmann::json& value);
json_read::Read<FileDialogRequest> read_save(const nlohmann::json& value);
json_read::Read<MessageRequest> read_message(const nlohmann::json& value);
json_read::Read<MessageRequest> read_ask(const nlohmann::json& value);

}  // namespace corvel::dialog_options
