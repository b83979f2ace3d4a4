#pragma once
// The desktop's own services for the engine's opt-in plugins: file and message dialogs, the
// clipboard, and the default program for an address or a file. Calls may come from any thread;
// the work happens on the main thread, and each answer is given once, on the main thread. A
// dialog is modal to the window it is asked for, and answers when the user closes it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/result.h"
#include "runtime/types.h"

namespace corvel {

// Failures of the desktop's services, in words.
template <class T>
using DesktopResult = Result<T, std::string>;

template <class T>
using DesktopAnswer = std::function<void(DesktopResult<T>)>;

struct FileFilter {
  std::string name;                     // shown in the dialog's list
  std::vector<std::string> patterns;    // "*.txt"
  std::vector<std::string> mime_types;  // "text/plain"
};

struct FileDialogRequest {
  enum class Kind { open, save, folder };
  Kind kind = Kind::open;
  std::string title;  // empty: the dialog's own
  bool multiple = false;  // open and folder
  std::vector<FileFilter> filters;
  std::optional<std::string> folder;     // to start in
  std::optional<std::string> file_name;  // suggested, when saving
  bool confirm_overwrite = true;         // when saving over a file
};

struct MessageRequest {
  enum class Level { info, warning, error };
  Level level = Level::info;
  std::string title;
  std::string message;
  // The buttons' texts from left to right; the last is the default. Empty: one "OK".
  std::vector<std::string> buttons;
};

class DesktopDispatch {
 public:
  virtual ~DesktopDispatch() = default;

  // The chosen paths, or nothing when the user cancelled.
  virtual void file_dialog(WindowId parent, FileDialogRequest request,
                           DesktopAnswer<std::optional<std::vector<std::string>>> answer) = 0;
  // The index of the button pressed, or nothing when the dialog was closed otherwise.
  virtual void message_dialog(WindowId parent, MessageRequest request, DesktopAnswer<std::optional<size_t>> answer) = 0;

  // Nothing when the clipboard holds no text (or no image).
  virtual void read_clipboard_text(DesktopAnswer<std::optional<std::string>> answer) = 0;
  virtual void write_clipboard_text(std::string text, DesktopAnswer<void> answer) = 0;
  virtual void read_clipboard_image(DesktopAnswer<std::optional<Image>> answer) = 0;
  virtual void write_clipboard_image(Image image, DesktopAnswer<void> answer) = 0;
  virtual void clear_clipboard(DesktopAnswer<void> answer) = 0;

  // The desktop's default program for the address (through the portal when sandboxed).
  virtual void open_uri(WindowId parent, std::string uri, DesktopAnswer<void> answer) = 0;
  // The file manager showing the file or folder, selected where the file manager can.
  virtual void reveal(WindowId parent, std::string path, DesktopAnswer<void> answer) = 0;
};

}  // namespace corvel
