/*
 * Builds a native GTK window with its record, adds a webview if one is pending, and returns the
 * engine's handle. create_window takes the ids on the calling thread and sends a CreateWindow
 * message, whose closure runs create_window_on_main_thread and sends back the result. That
 * function applies the attributes, creates the webview, stores the record in the context and shows
 * the window last. If the webview fails, the record is discarded before it enters
 * context->windows.
 */
#include "runtime/window/window_creation.h"

#include <cmath>

#include "runtime/fatal.h"
#include "runtime/log.h"
#include "runtime/window/monitor.h"
#include "runtime/native_data.h"
#include "runtime/window/placement.h"
#include "runtime/webview/webview_creation.h"
#include "runtime/window/window_appearance.h"
#include "runtime/window/window_dispatcher.h"
#include "runtime/window/window_events.h"
#include "runtime/window/window_geometry.h"
#include "runtime/window/window_messages.h"
#include "runtime/window/window_theme.h"

namespace corvel {
namespace {

constexpr const char* kTarget = "corvel_runtime_webkit";

// Prevent-overflow and centring, on the monitor of the position or the primary monitor.
Placement placement_for(const WindowAttributes& a) {
  // An empty placement leaves the configured size and position in force, as it also does when no
  // monitor is found.
  if (!a.prevent_overflow_margin && !a.center) return {};
  GdkMonitor* monitor = a.position ? monitor_at_logical_point(a.position->x, a.position->y) : primary_gdk_monitor();
  if (!monitor) return {};
  MonitorArea area = monitor_area(monitor);
  if (!(area.scale > 0) || !std::isfinite(double(area.scale))) fatal("invalid scale factor of the monitor");
  return place_window(a, area);
}

GtkWindow* new_native_window(RuntimeContext& context) {
  GtkWidget* widget =
      context.application ? gtk_application_window_new(context.application) : gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The extra reference keeps the GtkWindow object valid for the record even after GTK destroys
  // the widget and drops its own.
  return GTK_WINDOW(g_object_ref(widget));
}

void apply_size(GtkWindow* window, const WindowAttributes& a, const Placement& placement, WindowWrapper& record) {
  LogicalSize size = placement.inner_size.value_or(a.inner_size.value_or(LogicalSize{800, 600}));
  // The limit covers the size from place_window as well as the configured one, so neither can
  // exceed what the desktop shows.
  SizeLimit limit = window_size_limit(window);
  int width = bounded_length(size.width, limit.width), height = bounded_length(size.height, limit.height);
  // A window that cannot be resized takes its content's size request, not a default size.
  if (a.resizable) {
    gtk_window_set_default_size(window, width, height);
  } else {
    // GTK shrinks a non-resizable window to its requested size, so a default size would have no
    // effect here.
    gtk_widget_set_size_request(GTK_WIDGET(window), width, height);
  }
  // The bounds stay in the record because set_min_size and set_max_size each change one pair and
  // then apply all four again.
  record.constraints = {a.min_width, a.min_height, a.max_width, a.max_height};
  apply_size_constraints(window, record.constraints);
  // A computed placement takes precedence over the configured position. With neither, no move is
  // made and the window manager chooses the spot.
  std::optional<LogicalPosition> position = placement.position ? placement.position : a.position;
  if (position) {
    auto [x, y] = bounded_position(desktop_area(GTK_WIDGET(window)), position->x, position->y);
    gtk_window_move(window, x, y);
  }
}

// The parent has to be live in the context already. An unknown id is logged and the window is
// created without a parent; a known one also takes this window down when it is destroyed.
void set_transient_for(RuntimeContext& context, GtkWindow* window, WindowId parent_id) {
  WindowWrapper* parent = context.windows.find_live(parent_id);
  if (!parent) {
    log::error(kTarget, "failed to set the parent window: no window with id " + std::to_string(parent_id));
    return;
  }
  gtk_window_set_transient_for(window, parent->window);
  gtk_window_set_destroy_with_parent(window, TRUE);
}

void apply_attributes(RuntimeContext& context, GtkWindow* window, const WindowAttributes& a, WindowWrapper& record) {
  set_window_title(window, a.title);
  apply_size(window, a, placement_for(a), record);
  gtk_window_set_resizable(window, a.resizable);
  gtk_window_set_deletable(window, a.closable);
  gtk_window_set_decorated(window, a.decorations);
  gtk_window_set_keep_above(window, a.always_on_top);
  record.always_on_top = a.always_on_top;
  gtk_window_set_keep_below(window, a.always_on_bottom);
  if (a.visible_on_all_workspaces) gtk_window_stick(window);
  gtk_window_set_skip_taskbar_hint(window, a.skip_taskbar);
  gtk_window_set_accept_focus(window, a.focusable);
  // This hint counts at the moment the window is mapped, so it has to be set before the window is
  // shown.
  gtk_window_set_focus_on_map(window, a.focused);
  if (a.icon) {
    RuntimeResult<void> icon = set_window_icon(window, *a.icon);
    // A bad icon does not stop the creation; the window opens without it.
    if (!icon) log::warn(kTarget, "failed to set window icon: " + icon.error().to_string());
  }
  // The window is not shown yet, which leaves connect_background free to choose an RGBA visual.
  connect_background(window, a.transparent, a.background_color);
  if (a.transient_for) set_transient_for(context, window, *a.transient_for);
  // GTK remembers maximize and fullscreen requests made before the window is shown and applies
  // them when it is mapped.
  if (a.maximized) gtk_window_maximize(window);
  if (a.fullscreen) {
    // A configured position selects the monitor to fill. Without one, or when no monitor lies
    // there, plain fullscreen leaves the choice to the window manager.
    GdkMonitor* monitor = a.position ? monitor_at_logical_point(a.position->x, a.position->y) : nullptr;
    monitor ? fullscreen_on(window, monitor) : gtk_window_fullscreen(window);
  }
}

// The steps depend on each other: WindowNative is attached before the attributes, since
// connect_background dereferences it, and the window's id is registered before the event handlers
// are connected.
std::unique_ptr<WindowWrapper> build_record(const std::shared_ptr<RuntimeContext>& context, WindowId id,
                                            const PendingWindow& pending) {
  GtkWindow* window = new_native_window(*context);
  auto native = std::make_unique<WindowNative>();
  native->context = context;
  WindowNative::attach(window, std::move(native));
  GtkBox* vbox = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(vbox));
  gtk_widget_show(GTK_WIDGET(vbox));
  // The menu hook runs while the box is still empty, before the title, size and other attributes
  // are applied.
  if (pending.attach_menu) pending.attach_menu(window, vbox);
  auto record = std::make_unique<WindowWrapper>(pending.label, window, vbox, std::make_shared<ListenerMap<WindowEvent>>());
  apply_attributes(*context, window, pending.attributes, *record);
  record->theme = theme_for_new_window();
  context->window_ids.insert(window, id);
  connect_window_events(window);
  return record;
}

// The window goes without reporting anything: it never became known to the engine.
void discard(RuntimeContext& context, std::unique_ptr<WindowWrapper> record) {
  // build_record entered the window in window_ids, so that entry goes before the record is
  // released; otherwise the map would keep a key for a discarded window.
  if (record->window) context.window_ids.remove(record->window);
  record.reset();
}

}  // namespace

RuntimeResult<DetachedWindow> create_window_on_main_thread(const std::shared_ptr<RuntimeContext>& context,
                                                           WindowId id, std::optional<WebviewId> webview_id,
                                                           PendingWindow pending) {
  // A window for a page-opened view appears when WebKit says the view is ready.
  const bool visible = pending.attributes.visible && !(pending.webview && pending.webview->attributes.opener);
  std::unique_ptr<WindowWrapper> record = build_record(context, id, pending);
  // The dispatcher and the record share one listener map, so a listener added through the handle
  // is seen by the window's events.
  DetachedWindow detached{id, pending.label, std::make_shared<WebkitWindowDispatcher>(context, id, record->listeners),
                          std::nullopt};
  if (pending.webview && webview_id) {
    // The webview is built against the record before the context owns it, which lets a failure
    // undo the window by dropping this one pointer.
    RuntimeResult<CreatedWebview> created =
        create_webview(context, *record, id, *webview_id, std::move(*pending.webview));
    if (!created) {
      discard(*context, std::move(record));
      return fail(created.error());
    }
    detached.webview = std::move(created->detached);
    record->webviews.push_back(std::move(created->wrapper));
  }
  // The pointer is copied first because the next line moves the record away, leaving nothing to
  // read it from.
  GtkWindow* window = record->window;
  // The record is registered before the window is shown, so lookups by id made while it appears
  // already find it.
  context->windows.insert(id, std::move(record));
  if (visible) gtk_widget_show(GTK_WIDGET(window));
  return detached;
}

// The caller gets one result for two possible failures: the request not being answered, or the
// creation itself failing. flatten merges the two.
RuntimeResult<DetachedWindow> create_window(const std::shared_ptr<RuntimeContext>& context, PendingWindow pending) {
  WindowId id = context->new_window_id();
  std::optional<WebviewId> webview_id;
  if (pending.webview) webview_id = context->new_webview_id();
  return flatten(request<RuntimeResult<DetachedWindow>>(
      *context, [&](OneShot<RuntimeResult<DetachedWindow>>::Sender reply) {
        // The closure owns the pending window and the reply sender, and moves the pending window
        // out when run, so it has to be mutable and can run just once.
        auto create = [context, id, webview_id, pending = std::move(pending), reply = std::move(reply)]() mutable {
          reply.send(create_window_on_main_thread(context, id, webview_id, std::move(pending)));
        };
        return Message(message::CreateWindow{id, std::move(create)});
      }));
}

}  // namespace corvel
