#pragma once
// The engine's only way to native code: the runtime, its handle and the per-window and
// per-webview dispatchers. Queries block until the main thread answers (never on the main thread
// itself); commands return once posted and log their native failures.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/error.h"
#include "runtime/pending.h"
#include "runtime/types.h"

namespace corvel {

class DesktopDispatch;

enum class UserAttentionType { Critical, Informational };

enum class ResizeDirection { East, North, NorthEast, NorthWest, South, SouthEast, SouthWest, West };

enum class CursorIcon {
  Default, Crosshair, Hand, Arrow, Move, Text, Wait, Help, Progress, NotAllowed, ContextMenu, Cell,
  VerticalText, Alias, Copy, NoDrop, Grab, Grabbing, AllScroll, ZoomIn, ZoomOut, EResize, NResize,
  NeResize, NwResize, SResize, SeResize, SwResize, WResize, EwResize, NsResize, NeswResize, NwseResize,
  ColResize, RowResize,
};

struct ProgressBarState {
  enum class Status { None, Normal, Indeterminate, Paused, Error };
  std::optional<Status> status;
  std::optional<uint64_t> progress;  // 0..100
  std::optional<std::string> desktop_filename;
};

struct SizeConstraints {
  std::optional<double> min_width, min_height, max_width, max_height;  // logical
};

// Size bounds as a caller gives them, each in its own unit; absent for no bound.
struct WindowSizeConstraints {
  std::optional<PixelUnit> min_width, min_height, max_width, max_height;
  SizeConstraints to_logical(double scale) const {
    auto logical = [scale](const std::optional<PixelUnit>& bound) -> std::optional<double> {
      if (!bound) return std::nullopt;
      return bound->to_logical(scale);
    };
    return {logical(min_width), logical(min_height), logical(max_width), logical(max_height)};
  }
  bool operator==(const WindowSizeConstraints&) const = default;
};

class WindowDispatch {
 public:
  virtual ~WindowDispatch() = default;
  virtual WindowId window_id() const = 0;

  // ---- queries
  virtual RuntimeResult<double> scale_factor() const = 0;
  virtual RuntimeResult<PhysicalPosition> inner_position() const = 0;
  virtual RuntimeResult<PhysicalPosition> outer_position() const = 0;
  virtual RuntimeResult<PhysicalSize> inner_size() const = 0;
  virtual RuntimeResult<PhysicalSize> outer_size() const = 0;
  virtual RuntimeResult<bool> is_fullscreen() const = 0;
  virtual RuntimeResult<bool> is_minimized() const = 0;
  virtual RuntimeResult<bool> is_maximized() const = 0;
  virtual RuntimeResult<bool> is_focused() const = 0;
  virtual RuntimeResult<bool> is_decorated() const = 0;
  virtual RuntimeResult<bool> is_resizable() const = 0;
  virtual RuntimeResult<bool> is_maximizable() const = 0;
  virtual RuntimeResult<bool> is_minimizable() const = 0;
  virtual RuntimeResult<bool> is_closable() const = 0;
  virtual RuntimeResult<bool> is_visible() const = 0;
  virtual RuntimeResult<bool> is_enabled() const = 0;
  virtual RuntimeResult<bool> is_always_on_top() const = 0;
  virtual RuntimeResult<std::string> title() const = 0;
  virtual RuntimeResult<Theme> theme() const = 0;
  virtual RuntimeResult<std::optional<Monitor>> current_monitor() const = 0;
  virtual RuntimeResult<std::optional<Monitor>> primary_monitor() const = 0;
  virtual RuntimeResult<std::optional<Monitor>> monitor_from_point(double x, double y) const = 0;
  virtual RuntimeResult<std::vector<Monitor>> available_monitors() const = 0;
  // Native GtkWindow* and its GtkBox*, for code that links the toolkit itself.
  virtual RuntimeResult<void*> gtk_window() const = 0;
  virtual RuntimeResult<void*> default_vbox() const = 0;
  // The X11 window id (0 on other backends).
  virtual RuntimeResult<uint64_t> raw_window_handle() const = 0;

  // ---- commands
  // Returns the listener id.
  virtual uint32_t on_window_event(WindowEventListener listener) = 0;
  virtual RuntimeResult<void> center() = 0;
  virtual RuntimeResult<void> request_user_attention(std::optional<UserAttentionType> kind) = 0;
  virtual RuntimeResult<void> set_enabled(bool enabled) = 0;
  virtual RuntimeResult<void> set_resizable(bool resizable) = 0;
  virtual RuntimeResult<void> set_maximizable(bool maximizable) = 0;
  virtual RuntimeResult<void> set_minimizable(bool minimizable) = 0;
  virtual RuntimeResult<void> set_closable(bool closable) = 0;
  virtual RuntimeResult<void> set_title(std::string title) = 0;
  virtual RuntimeResult<void> maximize() = 0;
  virtual RuntimeResult<void> unmaximize() = 0;
  virtual RuntimeResult<void> minimize() = 0;
  virtual RuntimeResult<void> unminimize() = 0;
  virtual RuntimeResult<void> show() = 0;
  virtual RuntimeResult<void> hide() = 0;
  // Always posted, even from the main thread.
  virtual RuntimeResult<void> close() = 0;
  virtual RuntimeResult<void> destroy() = 0;
  virtual RuntimeResult<void> set_decorations(bool decorations) = 0;
  virtual RuntimeResult<void> set_shadow(bool shadow) = 0;
  virtual RuntimeResult<void> set_always_on_bottom(bool always_on_bottom) = 0;
  virtual RuntimeResult<void> set_always_on_top(bool always_on_top) = 0;
  virtual RuntimeResult<void> set_visible_on_all_workspaces(bool visible) = 0;
  virtual RuntimeResult<void> set_content_protected(bool protected_) = 0;
  virtual RuntimeResult<void> set_size(Size size) = 0;
  virtual RuntimeResult<void> set_min_size(std::optional<Size> size) = 0;
  virtual RuntimeResult<void> set_max_size(std::optional<Size> size) = 0;
  virtual RuntimeResult<void> set_size_constraints(WindowSizeConstraints constraints) = 0;
  virtual RuntimeResult<void> set_position(Position position) = 0;
  virtual RuntimeResult<void> set_fullscreen(bool fullscreen) = 0;
  virtual RuntimeResult<void> set_fullscreen_on_monitor(double x, double y) = 0;
  virtual RuntimeResult<void> set_focus() = 0;
  // Shows, restores and raises the window with the keyboard focus, as a launch from the desktop
  // asks: with the launch's activation token (X11 startup id or Wayland activation token) when it
  // had one, so the desktop lets the window take the focus.
  virtual RuntimeResult<void> present(std::optional<std::string> activation_token) = 0;
  virtual RuntimeResult<void> set_focusable(bool focusable) = 0;
  virtual RuntimeResult<void> set_icon(Image icon) = 0;
  virtual RuntimeResult<void> set_skip_taskbar(bool skip) = 0;
  virtual RuntimeResult<void> set_cursor_grab(bool grab) = 0;
  virtual RuntimeResult<void> set_cursor_visible(bool visible) = 0;
  virtual RuntimeResult<void> set_cursor_icon(CursorIcon icon) = 0;
  virtual RuntimeResult<void> set_cursor_position(Position position) = 0;
  virtual RuntimeResult<void> set_ignore_cursor_events(bool ignore) = 0;
  virtual RuntimeResult<void> start_dragging() = 0;
  virtual RuntimeResult<void> start_resize_dragging(ResizeDirection direction) = 0;
  virtual RuntimeResult<void> set_badge_count(std::optional<int64_t> count,
                                              std::optional<std::string> desktop_filename) = 0;
  virtual RuntimeResult<void> set_progress_bar(ProgressBarState state) = 0;
  virtual RuntimeResult<void> set_title_bar_style(int style) = 0;
  virtual RuntimeResult<void> set_theme(std::optional<Theme> theme) = 0;
  virtual RuntimeResult<void> set_background_color(std::optional<Rgba> color) = 0;
};

class WebviewDispatch {
 public:
  virtual ~WebviewDispatch() = default;
  virtual WebviewId webview_id() const = 0;
  // The window that currently holds the webview (changed by reparenting).
  virtual WindowId window_id() const = 0;

  // Returns the listener id.
  virtual uint32_t on_webview_event(WebviewEventListener listener) = 0;
  // Runs in the main frame; scripts sent before the first page commit wait for it, in order.
  virtual RuntimeResult<void> eval_script(std::string script) = 0;
  // A script that only runs page callbacks (an answer, a channel message, an event). Several sent
  // in one loop turn reach the page as one evaluation, in order, each callback on its own so one
  // that throws does not keep the next from running.
  virtual RuntimeResult<void> eval_callback_script(std::string script) { return eval_script(std::move(script)); }
  virtual RuntimeResult<void> print() = 0;
  virtual RuntimeResult<void> close() = 0;
  virtual RuntimeResult<void> show() = 0;
  virtual RuntimeResult<void> hide() = 0;
  virtual RuntimeResult<void> set_position(Position position) = 0;
  virtual RuntimeResult<void> set_size(Size size) = 0;
  virtual RuntimeResult<void> set_focus() = 0;
  // Loads the address in the webview's main frame, through the navigation policy like any load.
  virtual RuntimeResult<void> navigate(std::string url) = 0;
  virtual RuntimeResult<void> reparent(WindowId target) = 0;
  virtual RuntimeResult<void> set_auto_resize(bool auto_resize) = 0;
  virtual RuntimeResult<void> set_zoom(double factor) = 0;
  virtual RuntimeResult<void> set_background_color(std::optional<Rgba> color) = 0;
  virtual RuntimeResult<void> clear_all_browsing_data() = 0;
  // Tells the user, in the webview's window, what the application refused the page.
  virtual RuntimeResult<void> show_notice(std::string text) = 0;
  // Puts a permission question in the webview's window; `answer` hears the user once, on the
  // main thread (a refusal when the webview goes first).
  virtual RuntimeResult<void> ask_permission(PermissionKind kind, std::string origin,
                                             std::function<void(bool allowed)> answer) = 0;
  // A desktop notification for the webview's page; clicking it presents the webview's window.
  virtual RuntimeResult<void> show_notification(std::string title, std::string body) = 0;
  virtual RuntimeResult<PhysicalPosition> position() const = 0;
  virtual RuntimeResult<PhysicalSize> size() const = 0;
};

class RuntimeHandle {
 public:
  virtual ~RuntimeHandle() = default;
  // Creates the window, and its webview when the pending window carries one, on the main thread.
  virtual RuntimeResult<DetachedWindow> create_window(PendingWindow pending) = 0;
  // Runs the task on the main thread: at once when called there, posted otherwise.
  virtual RuntimeResult<void> run_on_main_thread(std::function<void()> task) = 0;
  // Always posted through the loop's queue.
  virtual RuntimeResult<void> request_exit(int code) = 0;
  virtual RuntimeResult<std::pair<double, double>> cursor_position() = 0;
  virtual RuntimeResult<void> set_theme(std::optional<Theme> theme) = 0;
  virtual bool is_main_thread() const = 0;
  // Dialogs, the clipboard and default programs; null for a runtime without a desktop.
  virtual std::shared_ptr<DesktopDispatch> desktop() const { return nullptr; }
};

// The GTK event loop and the runtime context. Created on the main thread.
class Runtime {
 public:
  virtual ~Runtime() = default;
  // Initialises GTK (fatal "Failed to initialize gtk backend!..." without a display).
  static RuntimeResult<std::unique_ptr<Runtime>> create(std::optional<std::string> gtk_application_id);
  virtual std::shared_ptr<RuntimeHandle> handle() = 0;
  // Runs the loop, giving every runtime event to the callback; ends the process with the loop's
  // exit code.
  [[noreturn]] virtual void run(RunCallback callback) = 0;
};

}  // namespace corvel
