/*
 * Carries clipboard requests from a page to the runtime's desktop and brings the outcome back
 * later. Each handler checks its arguments, if it has any, then obtains the desktop, starts the
 * operation with an answer callback and returns `later()`. A failure before that start is returned
 * directly, while the outcome of the operation itself reaches the page through the callback.
 */
#include "engine/plugins/clipboard/clipboard_plugin.h"

#include "engine/command/command_set.h"
#include "engine/image/image_resource.h"
#include "engine/plugins/clipboard/clipboard_image.h"
#include "engine/plugins/desktop_call.h"

namespace corvel {
namespace {

constexpr size_t kMaxText = 64 * 1024 * 1024;

CommandResult read_text(const CommandCall& call) {
  CORVEL_TRY(DesktopCall desktop, desktop_call(call));
  desktop.desktop->read_clipboard_text(answer_with<std::optional<std::string>>(
      call, [](std::optional<std::string> text) -> nlohmann::json {
        // An absent text becomes null, which the page can tell apart from an empty string.
        if (!text) return nullptr;
        return *text;
      }));
  return CommandValue::later();
}

CommandResult write_text(const CommandCall& call) {
  CORVEL_TRY(std::string text, call.arg<std::string>("text"));
  // The limit counts bytes, not characters, and exactly 67108864 bytes still pass. Testing before
  // the desktop is looked up means oversized text fails the same way on a runtime without one.
  if (text.size() > kMaxText) return fail(Error::anyhow("the text is larger than the clipboard takes (64 MiB)"));
  CORVEL_TRY(DesktopCall desktop, desktop_call(call));
  desktop.desktop->write_clipboard_text(std::move(text), answer_done(call));
  return CommandValue::later();
}

// An image read from the clipboard becomes a resource of the calling webview.
CommandResult read_image(const CommandCall& call) {
  CORVEL_TRY(DesktopCall desktop, desktop_call(call));
  desktop.desktop->read_clipboard_image(answer_with<std::optional<Image>>(
      call, [webview = call.webview()](std::optional<Image> image) -> nlohmann::json {
        if (!image) return nullptr;
        return webview.resources_table().add(std::make_shared<ImageResource>(std::move(*image)));
      }));
  return CommandValue::later();
}

CommandResult write_image(const CommandCall& call) {
  CORVEL_TRY(JsImage argument, call.arg<JsImage>("image", &JsImage::read));
  // The calling webview's table is passed in because the argument may be a resource id instead of
  // pixels.
  CORVEL_TRY(Image image, argument.into_img(call.webview().resources_table()));
  CORVEL_CHECK(check_clipboard_image(image));
  CORVEL_TRY(DesktopCall desktop, desktop_call(call));
  // The desktop finishes later, so it gets an owned image that does not lean on the argument or
  // the resource table.
  desktop.desktop->write_clipboard_image(image.to_owned(), answer_done(call));
  return CommandValue::later();
}

CommandResult clear(const CommandCall& call) {
  CORVEL_TRY(DesktopCall desktop, desktop_call(call));
  desktop.desktop->clear_clipboard(answer_done(call));
  return CommandValue::later();
}

constexpr Command kCommands[] = {
    {"read_text", Runs::at_once, read_text},
    {"write_text", Runs::at_once, write_text},
    {"read_image", Runs::at_once, read_image},
    {"write_image", Runs::at_once, write_image},
    {"clear", Runs::at_once, clear},
};

}  // namespace

std::unique_ptr<Plugin> clipboard_plugin() { return command_set("clipboard", kCommands).build(); }

}  // namespace corvel
