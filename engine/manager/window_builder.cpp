/*
 * Turns a window description into a live window, on request together with its first webview. Both
 * public creators end in create, which claims the label, settles icon and menu, hands a
 * PendingWindow to the runtime and registers the handle that comes back. Labels are claimed before
 * the native work and kept only once it has succeeded, so an early return leaves the claim unkept.
 * Plugin hooks and the window-created event go to the main thread as tasks, which hold their own
 * copies because they may run after the builder is gone.
 */
#include "engine/manager/window_builder.h"

#include "engine/app_manager.h"
#include "engine/event/emit.h"
#include "engine/image/image_resource.h"
#include "engine/manager/label.h"
#include "engine/manager/webview_preparation.h"
#include "engine/menu/window_menu.h"
#include "engine/webview/webview_event_hook.h"
#include "engine/window/window_event_hook.h"

namespace corvel {
namespace {

WindowAttributes attributes_from_config(const WindowConfig& config) {
  WindowAttributes a;
  a.title = config.title;
  a.inner_size = LogicalSize{config.width, config.height};
  a.min_width = config.min_width;
  a.min_height = config.min_height;
  a.max_width = config.max_width;
  a.max_height = config.max_height;
  // A position needs both coordinates: with x set to 100 and y absent, the position stays unset
  // and center or the platform's placement decides.
  if (config.x && config.y) a.position = LogicalPosition{*config.x, *config.y};
  a.center = config.center;
  a.resizable = config.resizable;
  a.maximizable = config.maximizable;
  a.minimizable = config.minimizable;
  a.closable = config.closable;
  a.fullscreen = config.fullscreen;
  a.focused = config.focus;
  a.focusable = config.focusable;
  a.maximized = config.maximized;
  a.visible = config.visible;
  a.decorations = config.decorations;
  a.transparent = config.transparent;
  a.always_on_top = config.always_on_top;
  a.visible_on_all_workspaces = config.visible_on_all_workspaces;
  a.content_protected = config.content_protected;
  a.skip_taskbar = config.skip_taskbar;
  a.theme = config.theme;
  a.background_color = config.background_color;
  // Three outcomes: a margin is taken as given, a plain enable becomes a margin of 0 by 0, and a
  // plain disable leaves the margin unset, the same as no setting. The margin is in physical
  // pixels, unlike the logical size and position above.
  if (config.prevent_overflow) {
    if (auto* margin = std::get_if<PreventOverflowMargin>(&config.prevent_overflow->value)) {
      a.prevent_overflow_margin = PhysicalSize{margin->width, margin->height};
    } else if (std::get<PreventOverflowConfig::Enable>(config.prevent_overflow->value).enabled) {
      a.prevent_overflow_margin = PhysicalSize{0, 0};
    }
  }
  return a;
}

// Runs `task` on the main thread; an error while posting is not the creator's concern.
void on_main_thread(const AppHandle& app, std::function<void()> task) {
  (void)app.runtime()->run_on_main_thread(std::move(task));
}

}  // namespace

WindowBuilder::WindowBuilder(AppHandle app, std::string label_) : label(std::move(label_)), app_(std::move(app)) {}

// Takes over the label and the attributes only; menu and menu_event_handler stay empty for the
// caller to set. The label is not checked until create runs.
WindowBuilder WindowBuilder::from_config(AppHandle app, const WindowConfig& config) {
  WindowBuilder builder(std::move(app), config.label);
  builder.attributes = attributes_from_config(config);
  return builder;
}

EngineResult<Window> WindowBuilder::build() { return create(std::nullopt, nullptr); }

EngineResult<std::pair<Window, Webview>> WindowBuilder::with_webview(WebviewBuilder webview) {
  if (!is_label_valid(webview.label)) return fail(Error::runtime(RuntimeError::Kind::InvalidWindowLabel));
  // The webview's label is claimed before create claims the window's, so when both are taken the
  // caller hears about the webview.
  LabelClaim<Webview> claim(app_.manager()->webviews(), webview.label);
  if (!claim.held()) return fail(Error(Error::Kind::WebviewLabelAlreadyExists, {webview.label}));
  auto pending = prepare_webview(app_.manager(), std::move(webview), label);
  if (!pending) return fail(std::move(pending).error());
  std::optional<Webview> created;
  auto window = create(std::move(pending).value(), &created);
  if (!window) return fail(std::move(window).error());
  claim.keep();
  // created is filled by create when the runtime's answer carries a webview, so both dereferences
  // rest on the success checked above.
  return std::pair<Window, Webview>(*window, *created);
}

// Shared creation sequence. A null created means the caller does not want the webview handle.
EngineResult<Window> WindowBuilder::create(std::optional<PendingWebview> webview, std::optional<Webview>* created) {
  const auto& manager = app_.manager();
  if (!is_label_valid(label)) return fail(Error::runtime(RuntimeError::Kind::InvalidWindowLabel));
  LabelClaim<Window> claim(manager->windows(), label);
  if (!claim.held()) return fail(Error(Error::Kind::WindowLabelAlreadyExists, {label}));
  // The default fills in only for a missing icon, and it is written into the builder's own
  // attributes, so it goes through the size check below like an icon the caller chose.
  if (!attributes.icon && manager->windows().default_icon) attributes.icon = manager->windows().default_icon;
  // The toolkit's refusal, told to the caller before any window exists.
  if (attributes.icon) {
    if (auto fits = check_icon_size(*attributes.icon); !fits) return fail(std::move(fits).error());
  }
  // The window's own menu wins over the application menu. The flag beside it records which of the
  // two it is: true for the application's.
  std::optional<WindowMenu> window_menu;
  if (menu) {
    window_menu = WindowMenu{*menu, false};
  } else if (auto app_menu = manager->menus().app_menu()) {
    window_menu = WindowMenu{*app_menu, true};
  }

  PendingWindow pending{label, attributes, std::move(webview)};
  if (window_menu) {
    // Stashed before the native window is requested; the failure path below takes the stash back,
    // so the two calls must stay paired.
    manager->menus().stash(window_menu->menu);
    // The callback captures a menu handle by value, which keeps the menu's record alive until the
    // runtime has dropped the callback.
    pending.attach_menu = [menu = window_menu->menu](void* gtk_window, void* vbox) { menu.attach_to(gtk_window, vbox); };
  }
  auto detached = app_.runtime()->create_window(std::move(pending));
  if (!detached) {
    if (window_menu) unstash_unless_used(app_, window_menu->menu.id());
    return fail(Error(std::move(detached).error()));
  }

  Window window(label, detached->dispatcher, app_);
  // The menu is recorded on the handle before the event hook and the registry receive their copies
  // of it.
  if (window_menu) window.init_menu(*window_menu);
  window.dispatcher().on_window_event([window](const WindowEvent& event) { on_window_event(window, event); });
  manager->windows().insert(window);
  // From here on the label belongs to the registered window; nothing below returns an error.
  claim.keep();
  on_main_thread(app_, [manager, window] { manager->plugins().window_created(window); });

  // Comes after the window is registered and its plugin hook handed over, so the webview's hook is
  // handed over second.
  if (detached->webview) {
    Webview attached = attach_webview(app_, *detached->webview, label);
    if (created) *created = attached;
  }
  if (menu_event_handler) manager->menus().set_window_listener(label, menu_event_handler);
  std::string created_label = label;
  // Posted, whereas attach_webview emits its webview-created event directly. Listeners must not
  // count on hearing about the window first.
  on_main_thread(app_, [manager, created_label] {
    (void)emit(*manager, "corvel://window-created", nlohmann::json{{"label", created_label}});
  });
  return window;
}

// Wraps the native webview in a handle, hooks its events, then registers it. The hook comes before
// the insert, so a webview found in the registry already has its events connected.
Webview attach_webview(const AppHandle& app, const DetachedWebview& detached, const std::string& window_label) {
  const auto& manager = app.manager();
  Webview webview(detached.label, window_label, detached.dispatcher, app);
  webview.dispatcher().on_webview_event([webview](const WebviewEvent& event) { on_webview_event(webview, event); });
  manager->webviews().insert(webview);
  on_main_thread(app, [manager, webview] { manager->plugins().webview_created(webview); });
  (void)emit(*manager, "corvel://webview-created", nlohmann::json{{"label", webview.label()}});
  return webview;
}

}  // namespace corvel
