// The dialog commands' options (open, save, message, ask): a reader either refuses or gives a
// request whose texts hold no NUL, whose folder is absolute and whose question has two buttons.
#include "engine/plugins/dialog/dialog_options.h"
#include "fuzz/fuzz_json.h"

namespace {

bool has_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

void check(const corvel::FileDialogRequest& request) {
  if (has_nul(request.title)) __builtin_trap();
  if (request.folder && (request.folder->empty() || request.folder->front() != '/')) __builtin_trap();
  if (request.file_name && request.file_name->find('/') != std::string::npos) __builtin_trap();
  for (const auto& filter : request.filters) {
    if (filter.patterns.empty() && filter.mime_types.empty()) __builtin_trap();
    for (const auto& pattern : filter.patterns) {
      if (pattern.empty() || pattern.find('/') != std::string::npos) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto value = corvel_fuzz::page_json(data, size);
  if (!value) return 0;
  namespace options = corvel::dialog_options;
  if (auto open = options::read_open(*value)) check(*open);
  if (auto save = options::read_save(*value)) check(*save);
  if (auto message = options::read_message(*value); message && has_nul(message->message)) __builtin_trap();
  if (auto ask = options::read_ask(*value)) {
    if (ask->buttons.size() != 2 || ask->buttons[0] == ask->buttons[1]) __builtin_trap();
  }
  return 0;
}
