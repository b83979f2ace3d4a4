#pragma once
// Menus and menu items: shared handles (copies refer to one object) to an inner record holding the
// id, the native toolkit object and the application handle. Native work runs as main-thread tasks
// the caller waits for; child lists change only after the native change succeeded.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/app_handle.h"
#include "engine/error.h"
#include "engine/menu/native_icon.h"
#include "engine/resources/resource_table.h"
#include "runtime/menu/menu.h"
#include "runtime/types.h"

namespace corvel {

class Window;
class MenuItemKind;
struct MenuInner;

using MenuId = std::string;

// The kinds scripts name; codes in this order.
enum class ItemKind { Menu, MenuItem, Predefined, Submenu, Check, Icon };
std::string_view item_kind_name(ItemKind kind);

// What every kind offers. Item operations answer for the kinds that have the state (text and
// enabled flag for items and submenus, accelerators for normal, check and icon items, the checked
// flag for check items, icons for icon items and submenus); callers pick the kinds.
class MenuBase : public Resource {
 public:
  const MenuId& id() const;
  ItemKind kind() const;
  const AppHandle& app_handle() const;
  const std::shared_ptr<MenuInner>& inner() const { return inner_; }
  bool same_as(const MenuBase& other) const { return inner_ == other.inner_; }
  std::string_view name() const override { return item_kind_name(kind()); }

  EngineResult<std::string> text() const;
  EngineResult<void> set_text(std::string text) const;
  EngineResult<bool> is_enabled() const;
  EngineResult<void> set_enabled(bool enabled) const;
  // GTK accelerator syntax; none removes it. A text GTK cannot parse is a `Menu` error.
  EngineResult<void> set_accelerator(std::optional<std::string> accelerator) const;
  EngineResult<bool> is_checked() const;
  EngineResult<void> set_checked(bool checked) const;
  EngineResult<void> set_icon(std::optional<Image> icon) const;
  EngineResult<void> set_native_icon(std::optional<NativeIcon> icon) const;

 protected:
  explicit MenuBase(std::shared_ptr<MenuInner> inner) : inner_(std::move(inner)) {}
  std::shared_ptr<MenuInner> inner_;
};

// Menus and submenus: an ordered list of child items.
class MenuContainer : public MenuBase {
 public:
  EngineResult<void> append(const MenuItemKind& item) const;
  EngineResult<void> prepend(const MenuItemKind& item) const;
  EngineResult<void> insert(const MenuItemKind& item, size_t position) const;
  // Removes every child with the item's id.
  EngineResult<void> remove(const MenuItemKind& item) const;
  // The removed child, or nothing for a position past the end.
  EngineResult<std::optional<MenuItemKind>> remove_at(size_t position) const;
  std::vector<MenuItemKind> items() const;
  // The direct child with this id.
  std::optional<MenuItemKind> get(const MenuId& id) const;
  // Shows the context menu for the window at a point of its client area, or where GTK places it.
  EngineResult<void> popup(const Window& window, std::optional<Position> at) const;

 protected:
  using MenuBase::MenuBase;
};

class Menu final : public MenuContainer {
 public:
  static EngineResult<Menu> create(const AppHandle& app, std::optional<MenuId> id = std::nullopt);
  // Edit, Window and Help, for this application.
  static EngineResult<Menu> default_menu(const AppHandle& app);
  explicit Menu(std::shared_ptr<MenuInner> inner) : MenuContainer(std::move(inner)) {}

  // Main thread only: packs this menu's bar into a window's box (GtkWindow*, GtkBox*), or takes
  // the bar out of the box.
  void attach_to(void* gtk_window, void* vbox) const;
  void detach_from(void* vbox) const;
};

class Submenu final : public MenuContainer {
 public:
  static EngineResult<Submenu> create(const AppHandle& app, std::optional<MenuId> id, std::string text, bool enabled,
                                      std::optional<ItemIcon> icon = std::nullopt);
  explicit Submenu(std::shared_ptr<MenuInner> inner) : MenuContainer(std::move(inner)) {}
};

class MenuItem final : public MenuBase {
 public:
  static EngineResult<MenuItem> create(const AppHandle& app, std::optional<MenuId> id, std::string text, bool enabled,
                                       std::optional<std::string> accelerator = std::nullopt);
  explicit MenuItem(std::shared_ptr<MenuInner> inner) : MenuBase(std::move(inner)) {}
};

class CheckMenuItem final : public MenuBase {
 public:
  static EngineResult<CheckMenuItem> create(const AppHandle& app, std::optional<MenuId> id, std::string text,
                                            bool enabled, bool checked,
                                            std::optional<std::string> accelerator = std::nullopt);
  explicit CheckMenuItem(std::shared_ptr<MenuInner> inner) : MenuBase(std::move(inner)) {}
};

class IconMenuItem final : public MenuBase {
 public:
  static EngineResult<IconMenuItem> create(const AppHandle& app, std::optional<MenuId> id, std::string text,
                                           bool enabled, std::optional<ItemIcon> icon,
                                           std::optional<std::string> accelerator = std::nullopt);
  explicit IconMenuItem(std::shared_ptr<MenuInner> inner) : MenuBase(std::move(inner)) {}
};

class PredefinedMenuItem final : public MenuBase {
 public:
  // No text: the toolkit's standard text for the kind.
  static EngineResult<PredefinedMenuItem> create(const AppHandle& app, PredefinedKind kind,
                                                 std::optional<std::string> text = std::nullopt,
                                                 std::optional<AboutMetadata> about = std::nullopt);
  explicit PredefinedMenuItem(std::shared_ptr<MenuInner> inner) : MenuBase(std::move(inner)) {}
};

// One child of a menu or submenu.
class MenuItemKind {
 public:
  using Value = std::variant<MenuItem, Submenu, PredefinedMenuItem, CheckMenuItem, IconMenuItem>;
  template <class T>
  MenuItemKind(T item) : value_(std::move(item)) {}  // NOLINT: every item kind is a child
  const MenuBase& base() const;
  const MenuId& id() const { return base().id(); }
  ItemKind kind() const { return base().kind(); }
  const Value& value() const { return value_; }

 private:
  Value value_;
};

}  // namespace corvel
