#include "runtime/desktop/desktop_services.h"

#include "runtime/desktop/clipboard.h"
#include "runtime/desktop/open_uri.h"
#include "runtime/dialogs/file_dialog.h"
#include "runtime/dialogs/message_dialog.h"

namespace corvel {
namespace {

constexpr WindowId kNoWindow = UINT32_MAX;

}  // namespace

template <class T>
void DesktopServices::on_main_thread(WindowId parent, DesktopAnswer<T> answer, Task<T> task) {
  auto context = context_.lock();
  if (!context) return answer(fail(std::string("the application is ending")));
  // Shared, so that a message the loop refuses still leaves the answer to give here.
  auto kept = std::make_shared<DesktopAnswer<T>>(std::move(answer));
  std::weak_ptr<RuntimeContext> weak = context;
  auto sent = context->send_user_message(message::Task{[weak, parent, task = std::move(task), kept] {
    auto context = weak.lock();
    GtkWindow* window = nullptr;
    if (context && parent != kNoWindow) {
      if (WindowWrapper* wrapper = context->windows.find_live(parent)) window = wrapper->window;
    }
    task(window, std::move(*kept));
  }});
  if (!sent) (*kept)(fail(std::string("the application is ending")));
}

void DesktopServices::file_dialog(WindowId parent, FileDialogRequest request,
                                  DesktopAnswer<std::optional<std::vector<std::string>>> answer) {
  on_main_thread<std::optional<std::vector<std::string>>>(
      parent, std::move(answer),
      [request = std::move(request)](GtkWindow* window, auto reply) { show_file_dialog(window, request, std::move(reply)); });
}

void DesktopServices::message_dialog(WindowId parent, MessageRequest request,
                                     DesktopAnswer<std::optional<size_t>> answer) {
  on_main_thread<std::optional<size_t>>(parent, std::move(answer),
                                        [request = std::move(request)](GtkWindow* window, auto reply) {
                                          show_message_dialog(window, request, std::move(reply));
                                        });
}

void DesktopServices::read_clipboard_text(DesktopAnswer<std::optional<std::string>> answer) {
  on_main_thread<std::optional<std::string>>(
      kNoWindow, std::move(answer), [](GtkWindow*, auto reply) { corvel::read_clipboard_text(std::move(reply)); });
}

void DesktopServices::write_clipboard_text(std::string text, DesktopAnswer<void> answer) {
  on_main_thread<void>(kNoWindow, std::move(answer), [text = std::move(text)](GtkWindow*, auto reply) {
    corvel::write_clipboard_text(text);
    reply({});
  });
}

void DesktopServices::read_clipboard_image(DesktopAnswer<std::optional<Image>> answer) {
  on_main_thread<std::optional<Image>>(
      kNoWindow, std::move(answer), [](GtkWindow*, auto reply) { corvel::read_clipboard_image(std::move(reply)); });
}

void DesktopServices::write_clipboard_image(Image image, DesktopAnswer<void> answer) {
  on_main_thread<void>(kNoWindow, std::move(answer), [image = std::move(image)](GtkWindow*, auto reply) {
    reply(corvel::write_clipboard_image(image));
  });
}

void DesktopServices::clear_clipboard(DesktopAnswer<void> answer) {
  on_main_thread<void>(kNoWindow, std::move(answer), [](GtkWindow*, auto reply) {
    corvel::clear_clipboard();
    reply({});
  });
}

void DesktopServices::open_uri(WindowId parent, std::string uri, DesktopAnswer<void> answer) {
  on_main_thread<void>(parent, std::move(answer),
                       [uri = std::move(uri)](GtkWindow* window, auto reply) { reply(corvel::open_uri(window, uri)); });
}

void DesktopServices::reveal(WindowId parent, std::string path, DesktopAnswer<void> answer) {
  on_main_thread<void>(parent, std::move(answer), [path = std::move(path)](GtkWindow* window, auto reply) {
    reveal_path(window, path, std::move(reply));
  });
}

}  // namespace corvel
