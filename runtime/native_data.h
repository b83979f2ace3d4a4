#pragma once
// Per-object state attached to the native window and web view, living exactly as long as the
// GTK object: signal handlers reach it through the object they are called for.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/pending.h"
#include "runtime/types.h"
#include "runtime/windows_store.h"

namespace corvel {

class RuntimeContext;

struct WindowNative {
  std::shared_ptr<RuntimeContext> context;
  std::optional<Rgba> background;
  bool transparent = false;
  // Last configured origin and size (logical), so that only changes are reported.
  std::optional<std::pair<int, int>> origin;
  std::optional<std::pair<int, int>> size;
  bool destroyed = false;

  static WindowNative* of(GtkWindow* window);
  static WindowNative& attach(GtkWindow* window, std::unique_ptr<WindowNative> native);
};

struct DragState {
  bool entered = false;
  bool enter_pending = false;  // the paths for the enter were asked for and have not arrived
  bool dropping = false;
  bool leave_pending = false;  // a leave that a drop may still cancel
  int x = 0, y = 0;            // last pointer position, widget coordinates
};

struct WebviewNative {
  std::shared_ptr<RuntimeContext> context;
  WebviewId id = 0;
  std::shared_ptr<WindowIdCell> window_cell;
  DetachedWebview detached;
  // The page handlers of the pending webview.
  PendingWebview handlers;
  // Scripts evaluated before the first load commit; gone after it.
  std::optional<std::vector<std::string>> pending_scripts = std::vector<std::string>{};
  // Callback scripts of this loop turn after its first, evaluated together when the loop is
  // next idle; the turn is open from the first until then.
  std::vector<std::string> callback_batch;
  bool callback_turn_open = false;
  // DOM `buttons` bits of the back (8) and forward (16) mouse buttons held down.
  int held_buttons = 0;
  DragState drag;
  // The main-frame load in progress, as far as WebKit's failure report needs it: whether a
  // decision of the engine's own interrupted it (a navigation step it denied, a download), and
  // the response its main resource got.
  struct MainLoad {
    bool interrupted_by_engine = false;
    std::optional<unsigned> status;
    bool attachment = false;
    bool committed = false;
    // The user declined credentials it asked for: how it ends, whatever WebKit reports.
    std::optional<LoadFailure> declined;
    bool certificate_presented = false;  // a client certificate was offered to the server
  } main_load;
  // A web process that stopped answering: the wait before the dialog, and the dialog.
  guint unresponsive_timer = 0;
  GtkWidget* unresponsive_dialog = nullptr;
  // The notice shown for this webview (page_notice), weakly held.
  GtkWidget* notice = nullptr;
  // The check of the page after the user's input: a script it has not answered yet, its
  // deadline, and whether the page waits on a script dialog (it cannot answer until that closes).
  bool probe_pending = false;
  guint probe_timer = 0;
  GCancellable* probe_cancellable = nullptr;
  bool waits_on_script_dialog = false;
  bool destroyed = false;

  static WebviewNative* of(WebKitWebView* view);
  static WebviewNative& attach(WebKitWebView* view, std::unique_ptr<WebviewNative> native);
};

}  // namespace corvel
