/*
 * Declares the handle through which the engine reads and changes one native window without
 * touching GTK itself. The handle holds the context, the window's id and its listener map, but no
 * window pointer, so calls reach the window through messages. The private helpers form the path:
 * flag builds on query, and query and command both wrap their work with message_for.
 */
#pragma once
// The engine's handle on one native window: queries wait for the main thread's answer, commands
// return once posted; close and destroy always go through the loop's queue.
#include <memory>

#include "runtime/dispatch.h"
#include "runtime/listener_map.h"
#include "runtime/loop/message.h"

namespace corvel {

// A forward declaration is enough, since the class holds just a shared_ptr to the context; the
// source file includes the full definition.
class RuntimeContext;

class WebkitWindowDispatcher final : public WindowDispatch {
 public:
  // The listener map must be the one the window's record holds, or listeners added here would hear
  // nothing. The constructor sends no message, so the handle can be made before the window is in
  // the context.
  WebkitWindowDispatcher(std::shared_ptr<RuntimeContext> context, WindowId id,
                         std::shared_ptr<ListenerMap<WindowEvent>> listeners);

  // Answered from the stored id, with no trip to the main thread.
  WindowId window_id() const override { return id_; }

  // Fails when the request cannot be answered, so callers must check the result even for simple
  // values.
  RuntimeResult<double> scale_factor() const override;
  RuntimeResult<PhysicalPosition> inner_position() const override;
  RuntimeResult<PhysicalPosition> outer_position() const override;
  RuntimeResult<PhysicalSize> inner_size() const override;
  RuntimeResult<PhysicalSize> outer_size() const override;
  RuntimeResult<bool> is_fullscreen() const override;
  RuntimeResult<bool> is_minimized() const override;
  RuntimeResult<bool> is_maximized() const override;
  RuntimeResult<bool> is_focused() const override;
  RuntimeResult<bool> is_decorated() const override;
  RuntimeResult<bool> is_resizable() const override;
  // Always true on this platform, whatever set_maximizable was given; is_minimizable behaves the
  // same way.
  RuntimeResult<bool> is_maximizable() const override;
  RuntimeResult<bool> is_minimizable() const override;
  RuntimeResult<bool> is_closable() const override;
  RuntimeResult<bool> is_visible() const override;
  RuntimeResult<bool> is_enabled() const override;
  RuntimeResult<bool> is_always_on_top() const override;
  RuntimeResult<std::string> title() const override;
  RuntimeResult<Theme> theme() const override;
  RuntimeResult<std::optional<Monitor>> current_monitor() const override;
  RuntimeResult<std::optional<Monitor>> primary_monitor() const override;
  RuntimeResult<std::optional<Monitor>> monitor_from_point(double x, double y) const override;
  RuntimeResult<std::vector<Monitor>> available_monitors() const override;
  RuntimeResult<void*> gtk_window() const override;
  RuntimeResult<void*> default_vbox() const override;
  RuntimeResult<uint64_t> raw_window_handle() const override;

  // Takes effect at once and returns the listener's id.
  uint32_t on_window_event(WindowEventListener listener) override;
  RuntimeResult<void> center() override;
  RuntimeResult<void> request_user_attention(std::optional<UserAttentionType> kind) override;
  RuntimeResult<void> set_enabled(bool enabled) override;
  RuntimeResult<void> set_resizable(bool resizable) override;
  RuntimeResult<void> set_maximizable(bool maximizable) override;
  RuntimeResult<void> set_minimizable(bool minimizable) override;
  RuntimeResult<void> set_closable(bool closable) override;
  RuntimeResult<void> set_title(std::string title) override;
  RuntimeResult<void> maximize() override;
  RuntimeResult<void> unmaximize() override;
  RuntimeResult<void> minimize() override;
  RuntimeResult<void> unminimize() override;
  RuntimeResult<void> show() override;
  RuntimeResult<void> hide() override;
  RuntimeResult<void> close() override;
  RuntimeResult<void> destroy() override;
  RuntimeResult<void> set_decorations(bool decorations) override;
  RuntimeResult<void> set_shadow(bool shadow) override;
  RuntimeResult<void> set_always_on_bottom(bool always_on_bottom) override;
  RuntimeResult<void> set_always_on_top(bool always_on_top) override;
  RuntimeResult<void> set_visible_on_all_workspaces(bool visible) override;
  RuntimeResult<void> set_content_protected(bool protected_) override;
  // Accepts physical or logical units. The result is bounded by the desktop's extent, or the
  // window's current size where that is larger, and is at least 1 x 1.
  RuntimeResult<void> set_size(Size size) override;
  // An absent size removes the bound; the maximum is not affected.
  RuntimeResult<void> set_min_size(std::optional<Size> size) override;
  RuntimeResult<void> set_max_size(std::optional<Size> size) override;
  RuntimeResult<void> set_size_constraints(WindowSizeConstraints constraints) override;
  RuntimeResult<void> set_position(Position position) override;
  RuntimeResult<void> set_fullscreen(bool fullscreen) override;
  // The coordinates are physical pixels and choose the monitor, not a place on it.
  RuntimeResult<void> set_fullscreen_on_monitor(double x, double y) override;
  RuntimeResult<void> set_focus() override;
  RuntimeResult<void> present(std::optional<std::string> activation_token) override;
  RuntimeResult<void> set_focusable(bool focusable) override;
  RuntimeResult<void> set_icon(Image icon) override;
  RuntimeResult<void> set_skip_taskbar(bool skip) override;
  RuntimeResult<void> set_cursor_grab(bool grab) override;
  RuntimeResult<void> set_cursor_visible(bool visible) override;
  RuntimeResult<void> set_cursor_icon(CursorIcon icon) override;
  RuntimeResult<void> set_cursor_position(Position position) override;
  RuntimeResult<void> set_ignore_cursor_events(bool ignore) override;
  RuntimeResult<void> start_dragging() override;
  RuntimeResult<void> start_resize_dragging(ResizeDirection direction) override;
  // Without a desktop file name, the application is what is left to find the launcher entry by.
  RuntimeResult<void> set_badge_count(std::optional<int64_t> count,
                                      std::optional<std::string> desktop_filename) override;
  RuntimeResult<void> set_progress_bar(ProgressBarState state) override;
  RuntimeResult<void> set_title_bar_style(int style) override;
  RuntimeResult<void> set_theme(std::optional<Theme> theme) override;
  RuntimeResult<void> set_background_color(std::optional<Rgba> color) override;

 private:
  using Operation = UniqueFunction<void(WindowWrapper&)>;
  // The operation as a window message for this window.
  Message message_for(Operation operation) const;
  // Sends the operation without waiting for it to run. It must own what it uses, since the
  // caller's locals may be gone by then.
  RuntimeResult<void> command(Operation operation) const;
  // Runs f on the window's record and waits for its value. The definition sits in the source file,
  // so the template can be used only there.
  template <class T, class F>
  RuntimeResult<T> query(F f) const;
  // A query for yes-or-no tests on the GtkWindow; f is copied into the operation.
  template <class F>
  RuntimeResult<bool> flag(F f) const;
  // For messages other than operations, here close and destroy.
  RuntimeResult<void> post(WindowMessage message) const;

  // Shared ownership keeps the context alive for as long as a handle exists, even after the window
  // itself has gone.
  std::shared_ptr<RuntimeContext> context_;
  WindowId id_;
  // Shared with the window's record, so the map stays valid for on_window_event after the record
  // is released.
  std::shared_ptr<ListenerMap<WindowEvent>> listeners_;
};

}  // namespace corvel
