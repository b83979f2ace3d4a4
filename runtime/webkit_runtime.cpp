/*
 * Starts GTK, sets up the RuntimeContext that the rest of the runtime shares, and forwards the
 * calls of the runtime and its handle to it. Runtime::create does the setup in a fixed order and
 * wraps the context in a WebkitRuntime. From then on the handle's methods hold no state of their
 * own: most wrap their arguments in a message for the event loop, and only the cursor query waits
 * for an answer to come back.
 */
#include "runtime/webkit_runtime.h"

#include <sys/syscall.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

#include "runtime/desktop/desktop_services.h"
#include "runtime/desktop/engine_texts.h"
#include "runtime/desktop/portal_theme.h"
#include "runtime/fatal.h"
#include "runtime/log.h"
#include "runtime/loop/event_loop.h"
#include "runtime/loop/user_event.h"
#include "runtime/loop/user_input.h"
#include "runtime/webview/sandbox.h"
#include "runtime/window/window_creation.h"

namespace corvel {
namespace {

constexpr const char* kTarget = "corvel_runtime_webkit";

// On Linux the main thread's id equals the process id, so the comparison holds for that thread
// alone.
bool on_process_main_thread() { return syscall(SYS_gettid) == getpid(); }

void init_gtk() {
  GError* error = nullptr;
  // Success leaves the function on this line; everything below it is the failure path, which ends
  // in fatal.
  if (gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &error)) return count_user_input();
  std::string reason = error ? error->message : "GTK could not be initialised";
  if (error) g_error_free(error);
  // GTK names the display only when it came from the command line.
  const char* display = std::getenv("DISPLAY");
  // With DISPLAY set to ":1", a reason ending in "display: " becomes "display: :1"; a reason with
  // any other ending is left as it is.
  if (reason.ends_with(": ") && display) reason += display;
  fatal("Failed to initialize gtk backend!: " + reason);
}

// Registers the GTK application of the id; without a session bus or with an invalid id the
// runtime goes on without one. Every process is its own instance: a second one must not become a
// remote proxy of the first.
GtkApplication* register_application(const std::string& id) {
  // Checked first because GTK's constructor treats an invalid id as a programming error and does
  // not report it through a GError.
  if (!g_application_id_is_valid(id.c_str())) {
    log::warn(kTarget, "invalid GTK application id: " + id);
    return nullptr;
  }
  GtkApplication* application = gtk_application_new(id.c_str(), G_APPLICATION_NON_UNIQUE);
  GError* error = nullptr;
  // On success the caller gets the reference made above; on failure it is dropped below and null
  // is returned, so the context simply holds no application.
  if (g_application_register(G_APPLICATION(application), nullptr, &error)) return application;
  log::warn(kTarget, std::string("failed to register the GTK application: ") + (error ? error->message : id));
  if (error) g_error_free(error);
  g_object_unref(application);
  return nullptr;
}

// The numbers come from the WebKitGTK library loaded at run time, which may differ from the
// headers compiled against.
bool report_webkit_version() {
  std::string version = std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) +
                        "." + std::to_string(webkit_get_micro_version());
  log::debug(kTarget, "WebKitGTK " + version);
  return webkit_get_major_version() > 0;
}

// The context owns the watcher, so a shared_ptr captured in the callback could keep the context
// alive through itself; hence the raw pointer.
void start_theme_watcher(const std::shared_ptr<RuntimeContext>& context) {
  RuntimeContext* raw = context.get();  // the context outlives the watcher: both live until exit
  context->theme_watcher = std::make_unique<PortalThemeWatcher>([raw](Theme theme) {
    (void)raw->proxy.post(message::EventLoopWindowTarget{message::SetTheme{theme}});
  });
}

}  // namespace

// No path here returns an error result: a wrong thread or a failed GTK start goes to fatal, and an
// application id that cannot be registered only leaves the application null.
RuntimeResult<std::unique_ptr<Runtime>> Runtime::create(std::optional<std::string> gtk_application_id) {
  if (!on_process_main_thread()) fatal("the runtime's event loop must be created on the main thread");
  // Bubblewrap's try takes as long as a good part of GTK's start-up: they run side by side.
  start_sandbox_check();
  init_gtk();
  bind_engine_texts();
  auto context = std::make_shared<RuntimeContext>();
  if (gtk_application_id) context->application = register_application(*gtk_application_id);
  context->webview_version_reported = report_webkit_version();
  start_theme_watcher(context);
  return std::unique_ptr<Runtime>(new WebkitRuntime(std::move(context)));
}

void WebkitRuntime::run(RunCallback callback) { run_event_loop(context_, std::move(callback)); }

WebkitHandle::WebkitHandle(std::shared_ptr<RuntimeContext> context)
    : context_(std::move(context)), desktop_(std::make_shared<DesktopServices>(context_)) {}

RuntimeResult<DetachedWindow> WebkitHandle::create_window(PendingWindow pending) {
  return corvel::create_window(context_, std::move(pending));
}

RuntimeResult<void> WebkitHandle::run_on_main_thread(std::function<void()> task) {
  return context_->send_user_message(message::Task{std::move(task)});
}

RuntimeResult<void> WebkitHandle::request_exit(int code) { return context_->proxy.post(message::RequestExit{code}); }

// The request has a result of its own around the Answer, so a failed exchange and a failed cursor
// lookup are two nested levels; flatten makes them one result for the caller.
RuntimeResult<std::pair<double, double>> WebkitHandle::cursor_position() {
  using Answer = RuntimeResult<std::pair<double, double>>;
  return flatten(request<Answer>(*context_, [](OneShot<Answer>::Sender reply) {
    return Message(message::EventLoopWindowTarget{message::CursorPosition{std::move(reply)}});
  }));
}

// An empty theme is passed on as empty, while the theme watcher posts the same message with a
// theme filled in.
RuntimeResult<void> WebkitHandle::set_theme(std::optional<Theme> theme) {
  return context_->send_user_message(message::EventLoopWindowTarget{message::SetTheme{theme}});
}

RuntimeResult<void> post_user_event(RuntimeHandle& handle, EventLoopMessage message) {
  // The pointer form of the cast gives null for another kind of handle, which becomes an ordinary
  // send failure; the reference form would throw.
  auto* webkit = dynamic_cast<WebkitHandle*>(&handle);
  if (!webkit) return fail(RuntimeError(RuntimeError::Kind::FailedToSendMessage));
  return webkit->context()->proxy.post(message::UserEvent{std::move(message)});
}

}  // namespace corvel
