#pragma once
// The desktop services of the GTK runtime: each call moves to the main thread, finds the window it
// is for, and answers there.
#include <memory>

#include "runtime/desktop_dispatch.h"
#include "runtime/runtime_context.h"

namespace corvel {

class DesktopServices final : public DesktopDispatch {
 public:
  explicit DesktopServices(std::weak_ptr<RuntimeContext> context) : context_(std::move(context)) {}

  void file_dialog(WindowId parent, FileDialogRequest request,
                   DesktopAnswer<std::optional<std::vector<std::string>>> answer) override;
  void message_dialog(WindowId parent, MessageRequest request, DesktopAnswer<std::optional<size_t>> answer) override;
  void read_clipboard_text(DesktopAnswer<std::optional<std::string>> answer) override;
  void write_clipboard_text(std::string text, DesktopAnswer<void> answer) override;
  void read_clipboard_image(DesktopAnswer<std::optional<Image>> answer) override;
  void write_clipboard_image(Image image, DesktopAnswer<void> answer) override;
  void clear_clipboard(DesktopAnswer<void> answer) override;
  void open_uri(WindowId parent, std::string uri, DesktopAnswer<void> answer) override;
  void reveal(WindowId parent, std::string path, DesktopAnswer<void> answer) override;

 private:
  // Runs `task` on the main thread with the window (null when it has gone) and the answer; when the
  // loop has ended, answers that instead.
  template <class T>
  using Task = std::function<void(GtkWindow*, DesktopAnswer<T>)>;
  template <class T>
  void on_main_thread(WindowId parent, DesktopAnswer<T> answer, Task<T> task);

  std::weak_ptr<RuntimeContext> context_;
};

}  // namespace corvel
