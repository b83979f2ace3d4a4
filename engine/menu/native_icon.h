#pragma once
// Named icons for menu items, each shown as an icon of the desktop's icon theme.
#include <optional>
#include <string_view>
#include <variant>

#include "engine/error.h"
#include "runtime/menu/menu.h"
#include "runtime/types.h"

namespace corvel {

enum class NativeIcon {
  Add, Advanced, Bluetooth, Bookmarks, Caution, ColorPanel, ColumnView, Computer, EnterFullScreen, Everyone,
  ExitFullScreen, FlowView, Folder, FolderBurnable, FolderSmart, FollowLinkFreestanding, FontPanel, GoLeft, GoRight,
  Home, IChatTheater, IconView, Info, InvalidDataFreestanding, LeftFacingTriangle, ListView, LockLocked,
  LockUnlocked, MenuMixedState, MenuOnState, MobileMe, MultipleDocuments, Network, Path, PreferencesGeneral,
  QuickLook, RefreshFreestanding, Refresh, Remove, RevealFreestanding, RightFacingTriangle, Share, Slideshow,
  SmartBadge, StatusAvailable, StatusNone, StatusPartiallyAvailable, StatusUnavailable, StopProgressFreestanding,
  StopProgress, TrashEmpty, TrashFull, User, UserAccounts, UserGroup, UserGuest,
};

inline constexpr size_t kNativeIconCount = 56;

std::string_view native_icon_name(NativeIcon icon);
// The icon-theme name it is shown with.
std::string_view native_icon_theme_name(NativeIcon icon);
// Exact names only.
std::optional<NativeIcon> native_icon_from_name(std::string_view name);

// An item icon as the engine holds it: pixels or a named icon.
using ItemIcon = std::variant<Image, NativeIcon>;
// What the toolkit draws; pixels whose byte count does not fit their size are the invalid-icon error.
EngineResult<MenuIcon> to_menu_icon(const ItemIcon& icon);

}  // namespace corvel
