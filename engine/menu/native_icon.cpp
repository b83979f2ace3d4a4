/*
 * Maps each NativeIcon to its plain name and to the icon-theme name it is drawn with, through one
 * constant table indexed by the enumerator's value. Going from icon to name is an array access,
 * while going from name to icon is a linear search of the same table. to_menu_icon uses the theme
 * names to turn an item's icon into what the toolkit draws.
 */
#include "engine/menu/native_icon.h"

#include <array>

#include "engine/image/image_resource.h"

namespace corvel {
namespace {

struct Entry {
  std::string_view name;
  std::string_view theme_name;
};

// Rows must stand in the order of the enumerators, because the value is the index: Bluetooth is 2
// and reads the third row. A new icon needs an enumerator, a row at the same position and a higher
// kNativeIconCount; a count above the number of rows would leave empty names at the end. Theme
// names repeat, as for Refresh and RefreshFreestanding, so they cannot be mapped back to one icon.
constexpr std::array<Entry, kNativeIconCount> kIcons = {{
    {"Add", "list-add-symbolic"},
    {"Advanced", "preferences-system-symbolic"},
    {"Bluetooth", "bluetooth-symbolic"},
    {"Bookmarks", "user-bookmarks-symbolic"},
    {"Caution", "dialog-warning-symbolic"},
    {"ColorPanel", "applications-graphics-symbolic"},
    {"ColumnView", "view-list-symbolic"},
    {"Computer", "computer-symbolic"},
    {"EnterFullScreen", "view-fullscreen-symbolic"},
    {"Everyone", "system-users-symbolic"},
    {"ExitFullScreen", "view-restore-symbolic"},
    {"FlowView", "view-grid-symbolic"},
    {"Folder", "folder-symbolic"},
    {"FolderBurnable", "media-optical-symbolic"},
    {"FolderSmart", "folder-saved-search-symbolic"},
    {"FollowLinkFreestanding", "insert-link-symbolic"},
    {"FontPanel", "preferences-desktop-font-symbolic"},
    {"GoLeft", "go-previous-symbolic"},
    {"GoRight", "go-next-symbolic"},
    {"Home", "user-home-symbolic"},
    {"IChatTheater", "camera-video-symbolic"},
    {"IconView", "view-grid-symbolic"},
    {"Info", "dialog-information-symbolic"},
    {"InvalidDataFreestanding", "dialog-error-symbolic"},
    {"LeftFacingTriangle", "pan-start-symbolic"},
    {"ListView", "view-list-symbolic"},
    {"LockLocked", "changes-prevent-symbolic"},
    {"LockUnlocked", "changes-allow-symbolic"},
    {"MenuMixedState", "list-remove-symbolic"},
    {"MenuOnState", "object-select-symbolic"},
    {"MobileMe", "network-server-symbolic"},
    {"MultipleDocuments", "edit-copy-symbolic"},
    {"Network", "network-workgroup-symbolic"},
    {"Path", "document-open-recent-symbolic"},
    {"PreferencesGeneral", "preferences-system-symbolic"},
    {"QuickLook", "document-preview-symbolic"},
    {"RefreshFreestanding", "view-refresh-symbolic"},
    {"Refresh", "view-refresh-symbolic"},
    {"Remove", "list-remove-symbolic"},
    {"RevealFreestanding", "folder-open-symbolic"},
    {"RightFacingTriangle", "pan-end-symbolic"},
    {"Share", "emblem-shared-symbolic"},
    {"Slideshow", "view-presentation-symbolic"},
    {"SmartBadge", "emblem-favorite-symbolic"},
    {"StatusAvailable", "user-available-symbolic"},
    {"StatusNone", "user-offline-symbolic"},
    {"StatusPartiallyAvailable", "user-idle-symbolic"},
    {"StatusUnavailable", "user-busy-symbolic"},
    {"StopProgressFreestanding", "process-stop-symbolic"},
    {"StopProgress", "process-stop-symbolic"},
    {"TrashEmpty", "user-trash-symbolic"},
    {"TrashFull", "user-trash-full-symbolic"},
    {"User", "avatar-default-symbolic"},
    {"UserAccounts", "system-users-symbolic"},
    {"UserGroup", "system-users-symbolic"},
    {"UserGuest", "avatar-default-symbolic"},
}};

}  // namespace

// The index is not checked, so a value cast from a number must be below kNativeIconCount.
std::string_view native_icon_name(NativeIcon icon) { return kIcons[size_t(icon)].name; }
std::string_view native_icon_theme_name(NativeIcon icon) { return kIcons[size_t(icon)].theme_name; }

std::optional<NativeIcon> native_icon_from_name(std::string_view name) {
  for (size_t i = 0; i < kIcons.size(); ++i) {
    // The row number is the enumerator's value, so it is cast straight back: "Home" is found at
    // index 19, which is NativeIcon::Home.
    if (kIcons[i].name == name) return NativeIcon(i);
  }
  return std::nullopt;
}

// A named icon has no pixels to check and goes out as its theme name; only an image can fail here.
EngineResult<MenuIcon> to_menu_icon(const ItemIcon& icon) {
  if (auto* named = std::get_if<NativeIcon>(&icon)) return MenuIcon(std::string(native_icon_theme_name(*named)));
  const Image& image = std::get<Image>(icon);
  if (auto fits = check_icon_size(image); !fits) return fail(std::move(fits).error());
  return MenuIcon(image);
}

}  // namespace corvel
