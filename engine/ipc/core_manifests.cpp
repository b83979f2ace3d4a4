/*
 * Builds the permission catalogue of each built-in command set from plain lists of command names.
 * core_manifests passes each list to command_manifest, directly or through core_set, and
 * command_manifest turns every name into one allow and one deny permission. default_set supplies
 * what a set grants by default, which is nothing unless a list is given. Nothing is cached, so
 * each call builds a fresh map.
 */
#include "engine/ipc/core_manifests.h"

#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace corvel {
namespace {

using Commands = std::span<const std::string_view>;

// Command names of each built-in set, as their handlers (and the access list) know them.
constexpr std::string_view kAppCommands[] = {
    "version", "name", "corvel_version", "identifier", "bundle_type", "supports_multiple_windows", "app_show",
    "app_hide", "exit", "default_window_icon", "set_app_theme", "fetch_data_store_identifiers", "remove_data_store",
    "set_dock_visibility", "register_listener", "remove_listener"
};

// The one core set whose default names permissions of its own commands, so a name changed here
// must also change in the default list in core_manifests.
constexpr std::string_view kEventCommands[] = {"listen", "unlisten", "emit", "emit_to"};

constexpr std::string_view kImageCommands[] = {"new", "rgba", "size", "from_bytes", "from_path"};

// Some names, such as "set_enabled" and "set_icon", are in the window list too; they do not
// collide because each list becomes its own manifest.
constexpr std::string_view kMenuCommands[] = {
    "new", "create_default", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
    "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled", "set_enabled", "set_accelerator",
    "is_checked", "set_checked", "set_icon", "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp"
};

constexpr std::string_view kPathCommands[] = {
    "resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"
};

constexpr std::string_view kResourcesCommands[] = {"close"};

constexpr std::string_view kLogCommands[] = {"log"};

constexpr std::string_view kWebviewCommands[] = {
    "create_webview_window", "create_webview", "get_all_webviews", "webview_position", "webview_size",
    "webview_show", "webview_hide", "set_webview_focus", "set_webview_position", "set_webview_size",
    "set_webview_auto_resize", "set_webview_zoom", "set_webview_background_color", "print",
    "clear_all_browsing_data", "reparent", "webview_close", "internal_toggle_devtools"
};

// "toggle_maximize" and "internal_toggle_maximize" are separate entries, so the permission that
// allows one does not cover the other.
constexpr std::string_view kWindowCommands[] = {
    "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size", "is_fullscreen", "is_minimized",
    "is_maximized", "is_focused", "is_decorated", "is_resizable", "is_closable", "is_visible", "is_enabled",
    "is_always_on_top", "is_maximizable", "is_minimizable", "title", "theme", "current_monitor", "primary_monitor",
    "monitor_from_point", "available_monitors", "cursor_position", "get_all_windows", "center",
    "request_user_attention", "set_enabled", "set_resizable", "set_maximizable", "set_minimizable", "set_closable",
    "set_title", "maximize", "unmaximize", "minimize", "unminimize", "toggle_maximize", "internal_toggle_maximize",
    "show", "hide", "close", "destroy", "set_decorations", "set_shadow", "set_effects", "set_always_on_bottom",
    "set_always_on_top", "set_visible_on_all_workspaces", "set_content_protected", "set_size", "set_min_size",
    "set_max_size", "set_size_constraints", "set_position", "set_fullscreen", "set_simple_fullscreen",
    "set_fullscreen_on_monitor", "set_focus", "set_focusable", "set_icon", "set_skip_taskbar", "set_cursor_grab",
    "set_cursor_visible", "set_cursor_icon", "set_cursor_position", "set_ignore_cursor_events", "start_dragging",
    "start_resize_dragging", "set_badge_count", "set_progress_bar", "set_title_bar_style", "set_theme",
    "set_background_color", "create", "set_overlay_icon"
};

// Permission identifiers use hyphens where command names use underscores: "emit_to" becomes
// "emit-to".
std::string kebab(std::string_view command) {
  std::string out(command);
  for (char& c : out) {
    if (c == '_') c = '-';
  }
  return out;
}

// Only the identifier is rewritten; the command list keeps the name with its underscores. For
// "emit_to" with `allow` true, the identifier is "allow-emit-to", commands_allow holds "emit_to"
// and commands_deny stays empty.
Permission command_permission(std::string_view command, bool allow) {
  Permission permission;
  permission.identifier = (allow ? "allow-" : "deny-") + kebab(command);
  permission.description =
      std::string(allow ? "Allows" : "Denies") + " the " + std::string(command) + " command without any scope.";
  (allow ? permission.commands_allow : permission.commands_deny).emplace_back(command);
  return permission;
}

// Four commands give eight permissions, and an empty list gives a manifest with nothing but its
// default. A name listed twice adds nothing, since emplace keeps the entry already there.
Manifest command_manifest(Commands commands, PermissionSet defaults) {
  Manifest manifest;
  for (std::string_view command : commands) {
    for (bool allow : {true, false}) {
      Permission permission = command_permission(command, allow);
      // The key is copied out first, so it does not depend on a permission that is being moved
      // from.
      std::string identifier = permission.identifier;
      manifest.permissions.emplace(std::move(identifier), std::move(permission));
    }
  }
  manifest.default_permission = std::move(defaults);
  return manifest;
}

PermissionSet default_set(std::string description, std::vector<std::string> permissions = {}) {
  return PermissionSet{"default", std::move(description), std::move(permissions)};
}

// A core set whose default grants nothing; a capability has to name its permissions one by one.
Manifest core_set(std::string_view plugin, Commands commands) {
  return command_manifest(commands,
                          default_set("Default permissions of the " + std::string(plugin) + " command set: none."));
}

}  // namespace

std::map<std::string, Manifest> core_manifests() {
  std::map<std::string, Manifest> manifests;
  // This set has no commands of its own; its default refers by full name to the defaults of the
  // nine "core:" sets below. Of those, only "core:event" lists any permissions.
  manifests.emplace(
      "core", command_manifest({}, default_set("Default permissions of every core command set.",
                                               {"core:path:default", "core:event:default", "core:window:default",
                                                "core:webview:default", "core:app:default", "core:image:default",
                                                "core:resources:default", "core:menu:default", "core:tray:default"})));
  manifests.emplace("core:app", core_set("app", kAppCommands));
  // These permissions carry no set prefix and have to match the identifiers command_permission
  // builds, hyphens included.
  manifests.emplace(
      "core:event",
      command_manifest(kEventCommands, default_set("Lets pages listen to, stop listening to and emit events.",
                                                   {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"})));
  manifests.emplace("core:image", core_set("image", kImageCommands));
  manifests.emplace("core:menu", core_set("menu", kMenuCommands));
  manifests.emplace("core:path", core_set("path", kPathCommands));
  manifests.emplace("core:resources", core_set("resources", kResourcesCommands));
  // There are no commands here, but the entry gives "core:tray:default", which the "core" default
  // names, something to refer to.
  manifests.emplace("core:tray", core_set("tray", {}));
  manifests.emplace("core:webview", core_set("webview", kWebviewCommands));
  manifests.emplace("core:window", core_set("window", kWindowCommands));
  // The "core" default does not list this set, so it has to be named separately.
  manifests.emplace("log", command_manifest(kLogCommands, default_set("Lets pages write log records.", {"allow-log"})));
  return manifests;
}

}  // namespace corvel
