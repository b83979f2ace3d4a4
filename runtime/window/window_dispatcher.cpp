/*
 * Turns calls on a window handle into closures that run against the window's WindowWrapper on the
 * main thread. Commands and queries both travel as an Apply message carrying the window id; a
 * query's closure also holds a reply sender, and its caller waits for the value. Sizes and
 * positions are converted to logical units inside the closure, with the scale the window has at
 * that moment. What later calls need, such as size bounds, cursor, theme and the always-on-top
 * flag, is kept in the WindowWrapper. Close, destroy and listener registration take other paths.
 */
#include "runtime/window/window_dispatcher.h"

#include <algorithm>
#include <tuple>

#include "runtime/window/cursor.h"
#include "runtime/desktop/launcher_entry.h"
#include "runtime/log.h"
#include "runtime/window/monitor.h"
#include "runtime/runtime_context.h"
#include "runtime/window/window_appearance.h"
#include "runtime/window/window_geometry.h"
#include "runtime/window/window_messages.h"
#include "runtime/window/window_present.h"
#include "runtime/window/window_theme.h"

namespace corvel {
namespace {

// Before the window is realized there is no GdkWindow to ask, and zero then reads as neither
// fullscreen nor minimized.
GdkWindowState gdk_state(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
}

// A size bound's logical width and height; both absent for no bound.
std::pair<std::optional<double>, std::optional<double>> logical_bound(const std::optional<Size>& size, double scale) {
  if (!size) return {};
  LogicalSize s = size->to_logical(scale);
  return {s.width, s.height};
}

}  // namespace

WebkitWindowDispatcher::WebkitWindowDispatcher(std::shared_ptr<RuntimeContext> context, WindowId id,
                                               std::shared_ptr<ListenerMap<WindowEvent>> listeners)
    : context_(std::move(context)), id_(id), listeners_(std::move(listeners)) {}

// The message names the window by id and holds no pointer to it; the WindowWrapper is supplied
// when the operation is applied.
Message WebkitWindowDispatcher::message_for(Operation operation) const {
  return message::Window{id_, WindowMessage{WindowMessage::Kind::Apply, std::move(operation)}};
}

// The result tells whether the message could be sent, not whether the operation worked. Operations
// return nothing, so later failures can at most be logged.
RuntimeResult<void> WebkitWindowDispatcher::command(Operation operation) const {
  return context_->send_user_message(message_for(std::move(operation)));
}

// Goes to the proxy directly, unlike command, which leaves the delivery to send_user_message.
RuntimeResult<void> WebkitWindowDispatcher::post(WindowMessage message) const {
  return context_->proxy.post(message::Window{id_, std::move(message)});
}

// f runs on the main thread and its value travels back through the one-shot sender. The inner
// lambda moves f out of this call, so one query can build just one message. f should return a
// plain value or a copy, because the caller uses it after the operation has ended.
template <class T, class F>
RuntimeResult<T> WebkitWindowDispatcher::query(F f) const {
  return request<T>(*context_, [this, &f](typename OneShot<T>::Sender reply) {
    Operation operation = [f = std::move(f), reply = std::move(reply)](WindowWrapper& w) mutable { reply.send(f(w)); };
    return message_for(std::move(operation));
  });
}

// Adapts a test that takes a GtkWindow. The cast turns any nonzero gboolean or state bit into
// true: the fullscreen bit has the value 16, not 1.
template <class F>
RuntimeResult<bool> WebkitWindowDispatcher::flag(F f) const {
  return query<bool>([f](WindowWrapper& w) { return static_cast<bool>(f(w.window)); });
}

// ---- queries

RuntimeResult<double> WebkitWindowDispatcher::scale_factor() const {
  // The corvel:: prefix is needed here and below: inside the class the bare name would find the
  // member function, not the free function that takes a window.
  return query<double>([](WindowWrapper& w) { return corvel::scale_factor(w.window); });
}

// The position can fail on its own, apart from the request, so the query yields a result within a
// result and flatten reduces it to one.
RuntimeResult<PhysicalPosition> WebkitWindowDispatcher::inner_position() const {
  return flatten(query<RuntimeResult<PhysicalPosition>>([](WindowWrapper& w) { return corvel::inner_position(w.window); }));
}

RuntimeResult<PhysicalPosition> WebkitWindowDispatcher::outer_position() const {
  return flatten(query<RuntimeResult<PhysicalPosition>>([](WindowWrapper& w) { return corvel::outer_position(w.window); }));
}

RuntimeResult<PhysicalSize> WebkitWindowDispatcher::inner_size() const {
  return query<PhysicalSize>([](WindowWrapper& w) { return corvel::inner_size(w.window); });
}

RuntimeResult<PhysicalSize> WebkitWindowDispatcher::outer_size() const {
  return query<PhysicalSize>([](WindowWrapper& w) { return corvel::outer_size(w.window); });
}

RuntimeResult<bool> WebkitWindowDispatcher::is_fullscreen() const {
  return flag([](GtkWindow* w) { return gdk_state(w) & GDK_WINDOW_STATE_FULLSCREEN; });
}

RuntimeResult<bool> WebkitWindowDispatcher::is_minimized() const {
  return flag([](GtkWindow* w) { return gdk_state(w) & GDK_WINDOW_STATE_ICONIFIED; });
}

// These GTK getters already have the signature flag expects, so they are passed without a lambda.
RuntimeResult<bool> WebkitWindowDispatcher::is_maximized() const { return flag(gtk_window_is_maximized); }
RuntimeResult<bool> WebkitWindowDispatcher::is_focused() const { return flag(gtk_window_is_active); }
RuntimeResult<bool> WebkitWindowDispatcher::is_decorated() const { return flag(gtk_window_get_decorated); }
RuntimeResult<bool> WebkitWindowDispatcher::is_resizable() const { return flag(gtk_window_get_resizable); }
RuntimeResult<bool> WebkitWindowDispatcher::is_closable() const { return flag(gtk_window_get_deletable); }

// The answer is constant, yet it makes the same trip through the main thread as the other queries
// and can fail in the same ways.
RuntimeResult<bool> WebkitWindowDispatcher::is_maximizable() const {
  return query<bool>([](WindowWrapper&) { return true; });
}

RuntimeResult<bool> WebkitWindowDispatcher::is_minimizable() const {
  return query<bool>([](WindowWrapper&) { return true; });
}

// Reads the widget's own visible flag, which show and hide change. A minimized window still counts
// as visible.
RuntimeResult<bool> WebkitWindowDispatcher::is_visible() const {
  return flag([](GtkWindow* w) { return gtk_widget_get_visible(GTK_WIDGET(w)); });
}

// Enabled means sensitive in GTK's terms, the property that set_enabled writes.
RuntimeResult<bool> WebkitWindowDispatcher::is_enabled() const {
  return flag([](GtkWindow* w) { return gtk_widget_get_sensitive(GTK_WIDGET(w)); });
}

// Returns what was last requested, at creation or through set_always_on_top; a window manager that
// ignores the hint does not change the answer.
RuntimeResult<bool> WebkitWindowDispatcher::is_always_on_top() const {
  return query<bool>([](WindowWrapper& w) { return w.always_on_top; });
}

RuntimeResult<std::string> WebkitWindowDispatcher::title() const {
  return query<std::string>([](WindowWrapper& w) {
    const char* title = gtk_window_get_title(w.window);
    // GTK returns null when no title was set, and a std::string must not be built from null.
    return std::string(title ? title : "");
  });
}

RuntimeResult<Theme> WebkitWindowDispatcher::theme() const {
  return query<Theme>([](WindowWrapper& w) { return window_theme(w); });
}

RuntimeResult<std::optional<Monitor>> WebkitWindowDispatcher::current_monitor() const {
  return query<std::optional<Monitor>>([](WindowWrapper& w) { return corvel::current_monitor(w.window); });
}

// The monitor queries that ignore the window still go through it, because GDK may be used on the
// main thread only.
RuntimeResult<std::optional<Monitor>> WebkitWindowDispatcher::primary_monitor() const {
  return query<std::optional<Monitor>>([](WindowWrapper&) { return corvel::primary_monitor(); });
}

RuntimeResult<std::optional<Monitor>> WebkitWindowDispatcher::monitor_from_point(double x, double y) const {
  return query<std::optional<Monitor>>([x, y](WindowWrapper&) { return corvel::monitor_from_point(x, y); });
}

RuntimeResult<std::vector<Monitor>> WebkitWindowDispatcher::available_monitors() const {
  return query<std::vector<Monitor>>([](WindowWrapper&) { return corvel::available_monitors(); });
}

// The pointer is borrowed: no reference is added for the caller, and GTK calls on it belong on the
// main thread. The same holds for the box below.
RuntimeResult<void*> WebkitWindowDispatcher::gtk_window() const {
  return query<void*>([](WindowWrapper& w) -> void* { return w.window; });
}

RuntimeResult<void*> WebkitWindowDispatcher::default_vbox() const {
  return query<void*>([](WindowWrapper& w) -> void* { return w.vbox; });
}

RuntimeResult<uint64_t> WebkitWindowDispatcher::raw_window_handle() const {
  return query<uint64_t>([](WindowWrapper& w) { return x11_window_id(w.window); });
}

// ---- commands

uint32_t WebkitWindowDispatcher::on_window_event(WindowEventListener listener) {
  uint32_t id = context_->new_window_listener_id();
  listeners_->insert(id, std::move(listener));
  return id;
}

RuntimeResult<void> WebkitWindowDispatcher::center() {
  return command([](WindowWrapper& w) { center_window(w.window); });
}

// Only the presence of a kind matters: any kind sets the urgency hint, and none clears it.
RuntimeResult<void> WebkitWindowDispatcher::request_user_attention(std::optional<UserAttentionType> kind) {
  return command([urgent = kind.has_value()](WindowWrapper& w) { gtk_window_set_urgency_hint(w.window, urgent); });
}

RuntimeResult<void> WebkitWindowDispatcher::set_enabled(bool enabled) {
  return command([enabled](WindowWrapper& w) { gtk_widget_set_sensitive(GTK_WIDGET(w.window), enabled); });
}

RuntimeResult<void> WebkitWindowDispatcher::set_resizable(bool resizable) {
  return command([resizable](WindowWrapper& w) { gtk_window_set_resizable(w.window, resizable); });
}

// Not available on this platform: accepted and ignored.
RuntimeResult<void> WebkitWindowDispatcher::set_maximizable(bool) { return command([](WindowWrapper&) {}); }
// The empty operation is still sent, so these calls report a failed send just as working commands
// do.
RuntimeResult<void> WebkitWindowDispatcher::set_minimizable(bool) { return command([](WindowWrapper&) {}); }
RuntimeResult<void> WebkitWindowDispatcher::set_shadow(bool) { return command([](WindowWrapper&) {}); }
RuntimeResult<void> WebkitWindowDispatcher::set_content_protected(bool) { return command([](WindowWrapper&) {}); }
RuntimeResult<void> WebkitWindowDispatcher::set_cursor_grab(bool) { return command([](WindowWrapper&) {}); }
RuntimeResult<void> WebkitWindowDispatcher::set_title_bar_style(int) { return command([](WindowWrapper&) {}); }

RuntimeResult<void> WebkitWindowDispatcher::set_closable(bool closable) {
  return command([closable](WindowWrapper& w) { gtk_window_set_deletable(w.window, closable); });
}

RuntimeResult<void> WebkitWindowDispatcher::set_title(std::string title) {
  return command([title = std::move(title)](WindowWrapper& w) { set_window_title(w.window, title); });
}

RuntimeResult<void> WebkitWindowDispatcher::maximize() {
  return command([](WindowWrapper& w) { maximize_with_current_hints(w.window); });
}

RuntimeResult<void> WebkitWindowDispatcher::unmaximize() {
  return command([](WindowWrapper& w) { gtk_window_unmaximize(w.window); });
}

RuntimeResult<void> WebkitWindowDispatcher::minimize() {
  return command([](WindowWrapper& w) { gtk_window_iconify(w.window); });
}

RuntimeResult<void> WebkitWindowDispatcher::unminimize() {
  return command([](WindowWrapper& w) { gtk_window_deiconify(w.window); });
}

RuntimeResult<void> WebkitWindowDispatcher::show() {
  return command([](WindowWrapper& w) { gtk_widget_show(GTK_WIDGET(w.window)); });
}

RuntimeResult<void> WebkitWindowDispatcher::hide() {
  return command([](WindowWrapper& w) { gtk_widget_hide(GTK_WIDGET(w.window)); });
}

RuntimeResult<void> WebkitWindowDispatcher::close() { return post(WindowMessage::close()); }
RuntimeResult<void> WebkitWindowDispatcher::destroy() { return post(WindowMessage::destroy()); }

RuntimeResult<void> WebkitWindowDispatcher::set_decorations(bool decorations) {
  return command([decorations](WindowWrapper& w) { gtk_window_set_decorated(w.window, decorations); });
}

RuntimeResult<void> WebkitWindowDispatcher::set_always_on_bottom(bool always_on_bottom) {
  return command([always_on_bottom](WindowWrapper& w) { gtk_window_set_keep_below(w.window, always_on_bottom); });
}

RuntimeResult<void> WebkitWindowDispatcher::set_always_on_top(bool always_on_top) {
  return command([always_on_top](WindowWrapper& w) {
    // The flag is stored along with the hint because is_always_on_top answers from it.
    w.always_on_top = always_on_top;
    gtk_window_set_keep_above(w.window, always_on_top);
  });
}

RuntimeResult<void> WebkitWindowDispatcher::set_visible_on_all_workspaces(bool visible) {
  return command([visible](WindowWrapper& w) { visible ? gtk_window_stick(w.window) : gtk_window_unstick(w.window); });
}

RuntimeResult<void> WebkitWindowDispatcher::set_size(Size size) {
  return command([size](WindowWrapper& w) {
    // GTK sizes windows in logical pixels, so the conversion comes before the limit. The limit is
    // read here, not on the calling thread, so it reflects the desktop and window size at the time
    // of the resize.
    LogicalSize s = size.to_logical(corvel::scale_factor(w.window));
    SizeLimit limit = window_size_limit(w.window);
    gtk_window_resize(w.window, bounded_length(s.width, limit.width), bounded_length(s.height, limit.height));
  });
}

RuntimeResult<void> WebkitWindowDispatcher::set_min_size(std::optional<Size> size) {
  return command([size](WindowWrapper& w) {
    // Replaces just the minimum pair; no size clears both. With a maximum of 800 x 600 in place, a
    // new minimum of 400 x 300 leaves it as it was, and all four bounds are applied together.
    std::tie(w.constraints.min_width, w.constraints.min_height) = logical_bound(size, corvel::scale_factor(w.window));
    apply_size_constraints(w.window, w.constraints);
  });
}

RuntimeResult<void> WebkitWindowDispatcher::set_max_size(std::optional<Size> size) {
  return command([size](WindowWrapper& w) {
    // The counterpart for the maximum pair, leaving the stored minimum untouched.
    std::tie(w.constraints.max_width, w.constraints.max_height) = logical_bound(size, corvel::scale_factor(w.window));
    apply_size_constraints(w.window, w.constraints);
  });
}

RuntimeResult<void> WebkitWindowDispatcher::set_size_constraints(WindowSizeConstraints constraints) {
  return command([constraints](WindowWrapper& w) {
    // Unlike the two setters above, this replaces all four bounds, so one left out of the argument
    // is no longer kept from before.
    w.constraints = constraints.to_logical(corvel::scale_factor(w.window));
    apply_size_constraints(w.window, w.constraints);
  });
}

RuntimeResult<void> WebkitWindowDispatcher::set_position(Position position) {
  return command([position](WindowWrapper& w) {
    LogicalPosition p = position.to_logical(corvel::scale_factor(w.window));
    // The corner is kept on the desktop: a position far outside lands on its nearest edge pixel.
    auto [x, y] = bounded_position(desktop_area(GTK_WIDGET(w.window)), p.x, p.y);
    gtk_window_move(w.window, x, y);
  });
}

RuntimeResult<void> WebkitWindowDispatcher::set_fullscreen(bool fullscreen) {
  return command([fullscreen](WindowWrapper& w) {
    fullscreen ? gtk_window_fullscreen(w.window) : gtk_window_unfullscreen(w.window);
  });
}

RuntimeResult<void> WebkitWindowDispatcher::set_fullscreen_on_monitor(double x, double y) {
  return command([x, y](WindowWrapper& w) {
    // The point is in physical pixels, whereas window creation looks up its monitor by a logical
    // one. Where no monitor contains it, the window stays as it is and the caller is not told.
    if (GdkMonitor* monitor = monitor_at_physical_point(x, y)) fullscreen_on(w.window, monitor);
  });
}

RuntimeResult<void> WebkitWindowDispatcher::set_focus() {
  return command([](WindowWrapper& w) { gtk_window_present(w.window); });
}

RuntimeResult<void> WebkitWindowDispatcher::present(std::optional<std::string> activation_token) {
  return command([token = std::move(activation_token)](WindowWrapper& w) { present_window(w.window, token); });
}

RuntimeResult<void> WebkitWindowDispatcher::set_focusable(bool focusable) {
  return command([focusable](WindowWrapper& w) { gtk_window_set_accept_focus(w.window, focusable); });
}

RuntimeResult<void> WebkitWindowDispatcher::set_icon(Image icon) {
  return command([icon = std::move(icon)](WindowWrapper& w) {
    RuntimeResult<void> set = set_window_icon(w.window, icon);
    // The command has already returned its result, so a rejected icon can only be logged.
    if (!set) log::warn("corvel_runtime_webkit", "failed to set window icon: " + set.error().to_string());
  });
}

RuntimeResult<void> WebkitWindowDispatcher::set_skip_taskbar(bool skip) {
  return command([skip](WindowWrapper& w) { gtk_window_set_skip_taskbar_hint(w.window, skip); });
}

RuntimeResult<void> WebkitWindowDispatcher::set_cursor_visible(bool visible) {
  return command([visible](WindowWrapper& w) {
    // The choice is stored so that set_cursor_icon knows whether it may touch the pointer, and the
    // remembered icon is passed along to come back when the pointer is shown again.
    w.cursor_visible = visible;
    apply_cursor(w.window, w.cursor, visible);
  });
}

RuntimeResult<void> WebkitWindowDispatcher::set_cursor_icon(CursorIcon icon) {
  return command([icon](WindowWrapper& w) {
    w.cursor = icon;
    // While the pointer is hidden the icon is only remembered; applying it now would make the
    // pointer visible. set_cursor_visible(true) picks it up later.
    if (w.cursor_visible) apply_cursor(w.window, icon, true);
  });
}

RuntimeResult<void> WebkitWindowDispatcher::set_cursor_position(Position position) {
  return command([position](WindowWrapper& w) { warp_pointer(w.window, position); });
}

RuntimeResult<void> WebkitWindowDispatcher::set_ignore_cursor_events(bool ignore) {
  return command([ignore](WindowWrapper& w) { corvel::set_ignore_cursor_events(w.window, ignore); });
}

RuntimeResult<void> WebkitWindowDispatcher::start_dragging() {
  return command([](WindowWrapper& w) { begin_move_drag(w.window); });
}

RuntimeResult<void> WebkitWindowDispatcher::start_resize_dragging(ResizeDirection direction) {
  return command([direction](WindowWrapper& w) { begin_resize_drag(w.window, direction); });
}

RuntimeResult<void> WebkitWindowDispatcher::set_badge_count(std::optional<int64_t> count,
                                                            std::optional<std::string> desktop_filename) {
  // The application pointer is copied into the operation, which then needs no access to this
  // dispatcher and may outlive it.
  GtkApplication* application = context_->application;
  return command([count, desktop_filename = std::move(desktop_filename), application](WindowWrapper&) {
    // The badge belongs to the application's launcher entry, not to this window, whose record goes
    // unused. The desktop file is worked out from the given name and the application.
    set_launcher_badge(count, launcher_desktop_file(desktop_filename, application));
  });
}

RuntimeResult<void> WebkitWindowDispatcher::set_progress_bar(ProgressBarState state) {
  GtkApplication* application = context_->application;
  return command([state = std::move(state), application](WindowWrapper&) {
    // Like the badge, the progress is shown on the launcher entry, so windows with the same
    // desktop file share it.
    set_launcher_progress(state.status, state.progress, launcher_desktop_file(state.desktop_filename, application));
  });
}

RuntimeResult<void> WebkitWindowDispatcher::set_theme(std::optional<Theme> theme) {
  return command([theme](WindowWrapper& w) {
    // The record keeps this window's choice, but set_dark_preference receives no window, so the
    // preference is not limited to this one.
    w.theme = theme;
    set_dark_preference(theme);
  });
}

RuntimeResult<void> WebkitWindowDispatcher::set_background_color(std::optional<Rgba> color) {
  // Stores the new colour and queues a redraw; on a transparent window the colour is kept but not
  // painted.
  return command([color](WindowWrapper& w) { set_window_background(w.window, color); });
}

}  // namespace corvel
