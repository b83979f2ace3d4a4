/*
 * Turns calls on a webview into operations that the runtime runs with the window and webview they
 * address. Commands only report whether the message was sent, while queries also carry a result
 * back through a one-shot reply. Each message takes the window id from the shared cell when it is
 * built, so a webview that was moved is addressed in its new window. Event listeners are the
 * exception: they go straight into the listener map shared with the webview, without a message.
 */
#include "runtime/webview/webview_dispatcher.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/desktop/desktop_notifications.h"
#include "runtime/dialogs/permission_question.h"
#include "runtime/webview/eval_script.h"
#include "runtime/log.h"
#include "runtime/runtime_context.h"
#include "runtime/webview/page_notice.h"
#include "runtime/webview/webview_bounds.h"
#include "runtime/webview/webview_settings.h"
#include "runtime/window/window_geometry.h"

namespace corvel {
namespace {

constexpr const char* kTarget = "corvel_runtime_webkit";

// Printing runs the toolkit's modal dialog; it starts outside the loop's message handling so
// that messages keep flowing while the dialog is open.
gboolean run_print_dialog(gpointer data) {
  // Owns the reference that print() took and drops it at the end. Returning G_SOURCE_REMOVE makes
  // the idle callback run once.
  auto* view = static_cast<WebKitWebView*>(data);
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  // For a widget outside any window, GTK returns the topmost widget it finds, which may be the
  // view itself; the check then gives the dialog no parent.
  webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
  g_object_unref(operation);
  g_object_unref(view);
  return G_SOURCE_REMOVE;
}

void on_data_cleared(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error) && error) {
    log::error(kTarget, std::string("failed to clear webview browsing data: ") + error->message);
    g_error_free(error);
  }
}

// Moves the webview and keeps its automatic ratios in step with the new bounds.
void apply_bounds(WindowWrapper& window, WebviewWrapper& webview, LogicalRect bounds, bool position_changed) {
  // Only the half that changed is updated, so a move does not disturb the size ratios. In a window
  // of 1000 by 800, moving to (250, 200) sets x and y to 0.25 and leaves width and height as they
  // were.
  set_webview_bounds(window, webview, bounds);
  if (!webview.auto_bounds) return;
  AutoBoundsRatios ratios = bounds_ratios(bounds, inner_logical_size(window.window));
  if (position_changed) {
    webview.auto_bounds->x = ratios.x;
    webview.auto_bounds->y = ratios.y;
  } else {
    webview.auto_bounds->width = ratios.width;
    webview.auto_bounds->height = ratios.height;
  }
}

RuntimeResult<void> reparent_on_main_thread(RuntimeContext& context, WindowWrapper& source, WebviewId id,
                                            WindowId target_id) {
  // The target is looked up before the source is touched, so a failure leaves the webview where it
  // was.
  WindowWrapper* target = context.windows.find_live(target_id);
  if (!target) return fail(RuntimeError(RuntimeError::Kind::WindowNotFound));
  // Moving to the same window succeeds without work; going on would repack the widget and put it
  // last in the list.
  if (target == &source) return {};
  // The id must belong to a webview of source, since the result is used without a check. The
  // caller meets this by passing the webview and window its operation was given.
  auto found = std::find_if(source.webviews.begin(), source.webviews.end(), [id](auto& w) { return w->id == id; });
  // Ownership is taken out before the erase, which would otherwise destroy the webview along with
  // its list entry.
  std::unique_ptr<WebviewWrapper> webview = std::move(*found);
  source.webviews.erase(found);
  unplace_webview(*webview);
  place_webview(*target, *webview);
  // Messages built after this point carry the new window's id, because message_for reads this
  // cell.
  webview->window_cell->set(target_id);
  target->webviews.push_back(std::move(webview));
  return {};
}

}  // namespace

WebkitWebviewDispatcher::WebkitWebviewDispatcher(std::shared_ptr<RuntimeContext> context, WebviewId id,
                                                 std::shared_ptr<WindowIdCell> window,
                                                 std::shared_ptr<ListenerMap<WebviewEvent>> listeners)
    : context_(std::move(context)), id_(id), window_(std::move(window)), listeners_(std::move(listeners)) {}

Message WebkitWebviewDispatcher::message_for(Operation operation) const {
  return message::Webview{window_->get(), id_, WebviewMessage{WebviewMessage::Kind::Apply, std::move(operation), {}}};
}

RuntimeResult<void> WebkitWebviewDispatcher::command(Operation operation) const {
  return context_->send_user_message(message_for(std::move(operation)));
}

template <class T, class F>
RuntimeResult<T> WebkitWebviewDispatcher::query(F f) const {
  // The operation is built inside the callback because the reply sender is only available there.
  // When the operation runs, the value returned by f is sent through that sender.
  return request<T>(*context_, [this, &f](typename OneShot<T>::Sender reply) {
    Operation operation = [f = std::move(f), reply = std::move(reply)](WindowWrapper& w, WebviewWrapper& v) mutable {
      reply.send(f(w, v));
    };
    return message_for(std::move(operation));
  });
}

uint32_t WebkitWebviewDispatcher::on_webview_event(WebviewEventListener listener) {
  // The id comes from the context's counter, and the listener is stored under it at once.
  uint32_t id = context_->new_webview_listener_id();
  listeners_->insert(id, std::move(listener));
  return id;
}

RuntimeResult<void> WebkitWebviewDispatcher::eval_script(std::string script) {
  // The script is moved out when the operation runs, so the operation is good for a single run.
  return command([script = std::move(script)](WindowWrapper&, WebviewWrapper& v) mutable {
    corvel::eval_script(v.view, std::move(script));
  });
}

RuntimeResult<void> WebkitWebviewDispatcher::eval_callback_script(std::string script) {
  return command([script = std::move(script)](WindowWrapper&, WebviewWrapper& v) mutable {
    corvel::eval_callback_script(v.view, std::move(script));
  });
}

RuntimeResult<void> WebkitWebviewDispatcher::show_notice(std::string text) {
  return command([text = std::move(text)](WindowWrapper& w, WebviewWrapper& v) { show_page_notice(w, v, text); });
}

RuntimeResult<void> WebkitWebviewDispatcher::print() {
  // The extra reference keeps the view alive until the idle callback runs, even if the webview is
  // closed in between.
  return command([](WindowWrapper&, WebviewWrapper& v) { g_idle_add(run_print_dialog, g_object_ref(v.view)); });
}

RuntimeResult<void> WebkitWebviewDispatcher::close() {
  return command([](WindowWrapper& w, WebviewWrapper& v) {
    // The id is copied first because erasing destroys the wrapper that v refers to, so v must not
    // be used during or after the erase.
    WebviewId id = v.id;
    std::erase_if(w.webviews, [id](const auto& webview) { return webview->id == id; });
  });
}

RuntimeResult<void> WebkitWebviewDispatcher::show() {
  return command([](WindowWrapper&, WebviewWrapper& v) { gtk_widget_show_all(v.widget()); });
}

RuntimeResult<void> WebkitWebviewDispatcher::hide() {
  return command([](WindowWrapper&, WebviewWrapper& v) { gtk_widget_hide(v.widget()); });
}

RuntimeResult<void> WebkitWebviewDispatcher::set_position(Position position) {
  return command([position](WindowWrapper& w, WebviewWrapper& v) {
    // Starting from the current bounds keeps the size unchanged. For a webview that still fills
    // the box this also fixes its present size as explicit bounds, which moves it into the layout.
    LogicalRect bounds = webview_bounds(w, v);
    LogicalPosition p = position.to_logical(scale_factor(w.window));
    bounds.x = p.x;
    bounds.y = p.y;
    apply_bounds(w, v, bounds, true);
  });
}

RuntimeResult<void> WebkitWebviewDispatcher::set_size(Size size) {
  return command([size](WindowWrapper& w, WebviewWrapper& v) {
    // The mirror of set_position: the current position is kept and only the size ratios are
    // updated.
    LogicalRect bounds = webview_bounds(w, v);
    LogicalSize s = size.to_logical(scale_factor(w.window));
    bounds.width = s.width;
    bounds.height = s.height;
    apply_bounds(w, v, bounds, false);
  });
}

RuntimeResult<void> WebkitWebviewDispatcher::set_focus() {
  return command([](WindowWrapper&, WebviewWrapper& v) { gtk_widget_grab_focus(v.widget()); });
}

RuntimeResult<void> WebkitWebviewDispatcher::navigate(std::string url) {
  return command([url = std::move(url)](WindowWrapper&, WebviewWrapper& v) { webkit_web_view_load_uri(v.view, url.c_str()); });
}

namespace {

// An answer that is a refusal when nobody gives it: the webview went before its question was put.
struct AnswerOnce {
  std::function<void(bool)> answer;
  ~AnswerOnce() {
    if (answer) answer(false);
  }
};

}  // namespace

RuntimeResult<void> WebkitWebviewDispatcher::ask_permission(PermissionKind kind, std::string origin,
                                                            std::function<void(bool allowed)> answer) {
  // Shared by this call and the operation, so that if the operation is dropped without running,
  // the last owner to go answers false.
  auto once = std::make_shared<AnswerOnce>();
  once->answer = std::move(answer);
  return command([kind, origin = std::move(origin), once](WindowWrapper&, WebviewWrapper& v) {
    // The exchange empties the stored answer, so the destructor does not give a second one after
    // the question has taken it over.
    ask_permission_question(v.view, kind, origin, std::exchange(once->answer, nullptr));
  });
}

RuntimeResult<void> WebkitWebviewDispatcher::show_notification(std::string title, std::string body) {
  return command([title = std::move(title), body = std::move(body)](WindowWrapper&, WebviewWrapper& v) {
    show_desktop_notification(v.view, title, body);
  });
}

RuntimeResult<void> WebkitWebviewDispatcher::reparent(WindowId target) {
  RuntimeContext* context = context_.get();
  // There are two layers of failure: the query may not get through, or the move itself may fail.
  // flatten joins them into one result for the caller.
  return flatten(query<RuntimeResult<void>>([context, target](WindowWrapper& w, WebviewWrapper& v) {
    RuntimeResult<void> moved = reparent_on_main_thread(*context, w, v.id, target);
    if (!moved) log::error(kTarget, "failed to reparent webview: " + moved.error().to_string());
    return moved;
  }));
}

RuntimeResult<void> WebkitWebviewDispatcher::set_auto_resize(bool auto_resize) {
  return command([auto_resize](WindowWrapper& w, WebviewWrapper& v) { corvel::set_auto_resize(w, v, auto_resize); });
}

RuntimeResult<void> WebkitWebviewDispatcher::set_zoom(double factor) {
  return command([factor](WindowWrapper&, WebviewWrapper& v) { webkit_web_view_set_zoom_level(v.view, factor); });
}

RuntimeResult<void> WebkitWebviewDispatcher::set_background_color(std::optional<Rgba> color) {
  return command([color](WindowWrapper&, WebviewWrapper& v) {
    // With no color given, the background becomes opaque white.
    set_webview_background(v.view, color.value_or(Rgba{255, 255, 255, 255}));
  });
}

RuntimeResult<void> WebkitWebviewDispatcher::clear_all_browsing_data() {
  return command([](WindowWrapper&, WebviewWrapper& v) {
    WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(webkit_web_view_get_context(v.view));
    // A timespan of 0 clears data of any age. The manager belongs to the context, so other
    // webviews sharing that context lose their data too. Clearing finishes later, and a failure is
    // only logged, not returned to the caller.
    webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, on_data_cleared, nullptr);
  });
}

RuntimeResult<PhysicalPosition> WebkitWebviewDispatcher::position() const {
  return query<PhysicalPosition>([](WindowWrapper& w, WebviewWrapper& v) {
    LogicalRect bounds = webview_bounds(w, v);
    double scale = scale_factor(w.window);
    // Rounds to the nearest pixel after scaling: x 10.5 at scale 1.5 is 15.75 and gives 16. The
    // signed type keeps positions left of or above the origin.
    return PhysicalPosition{static_cast<int32_t>(std::lround(bounds.x * scale)),
                            static_cast<int32_t>(std::lround(bounds.y * scale))};
  });
}

RuntimeResult<PhysicalSize> WebkitWebviewDispatcher::size() const {
  return query<PhysicalSize>([](WindowWrapper& w, WebviewWrapper& v) {
    // Once explicit bounds are set, these are the requested values, even where the widget's size
    // request was clamped.
    LogicalRect bounds = webview_bounds(w, v);
    double scale = scale_factor(w.window);
    return PhysicalSize{to_physical_length(bounds.width, scale), to_physical_length(bounds.height, scale)};
  });
}

}  // namespace corvel
