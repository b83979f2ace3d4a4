#pragma once
// The native menu toolkit over GTK 3 menus. One native record per menu object; the record builds
// a GTK widget for every place the object is shown (each window's menu bar, each context menu,
// each submenu that holds it) and keeps them all in step. Every call here is main-thread only,
// except `generate_menu_id`.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "runtime/result.h"
#include "runtime/types.h"

namespace corvel {

enum class NativeMenuKind { Menu, Submenu, Normal, Check, Icon, Predefined };

enum class PredefinedKind {
  Separator, Copy, Cut, Paste, SelectAll, Undo, Redo, Minimize, Maximize, Fullscreen, Hide, HideOthers,
  ShowAll, CloseWindow, Quit, About, Services, BringAllToFront,
};

struct AboutMetadata {
  std::optional<std::string> name, version, short_version;
  std::optional<std::vector<std::string>> authors;
  std::optional<std::string> comments, copyright, license, website, website_label, credits;
  std::optional<Image> icon;  // RGBA whose byte count fits its size
};

// An item icon: RGBA pixels (byte count fitting the size) or an icon-theme name.
using MenuIcon = std::variant<Image, std::string>;

struct NativeMenuOptions {
  NativeMenuKind kind = NativeMenuKind::Normal;
  std::string id;
  // Absent for a predefined item: the toolkit's standard text. GTK mnemonic syntax ("_File").
  std::optional<std::string> text;
  bool enabled = true;
  bool checked = false;
  // GTK accelerator syntax ("<Primary>q"); absent for a predefined item: its standard one.
  std::optional<std::string> accelerator;
  std::optional<MenuIcon> icon;
  PredefinedKind predefined = PredefinedKind::Separator;
  std::optional<AboutMetadata> about;
};

template <class T>
using MenuResult = Result<T, std::string>;

// How many submenus may nest inside one another. Deeper menus cannot be used by a person, and
// every level costs GTK a widget tree of its own wherever the menu is shown.
constexpr size_t kMaxSubmenuDepth = 32;

class NativeMenuItem {
 public:
  // A parse failure of the accelerator is the only failure.
  static MenuResult<std::shared_ptr<NativeMenuItem>> create(NativeMenuOptions options);
  ~NativeMenuItem();
  NativeMenuItem(const NativeMenuItem&) = delete;
  NativeMenuItem& operator=(const NativeMenuItem&) = delete;

  const std::string& id() const { return options_.id; }
  NativeMenuKind kind() const { return options_.kind; }
  bool is_container() const { return kind() == NativeMenuKind::Menu || kind() == NativeMenuKind::Submenu; }

  // ---- containers
  // Fails for a position past the end, a child that is not an item, one that would hold itself,
  // or one that would nest submenus deeper than `kMaxSubmenuDepth`.
  MenuResult<void> insert(const std::shared_ptr<NativeMenuItem>& child, size_t position);
  MenuResult<void> remove(size_t position);
  size_t child_count() const { return children_.size(); }
  // Packs a menu bar for this menu at the top of a window's vertical box (GtkWindow*, GtkBox*).
  void attach_bar(void* gtk_window, void* vbox);
  // Removes the bar packed into that box, if any.
  void detach_bar(void* vbox);
  // Shows this menu as a context menu of the window, at a point of its client area (logical
  // pixels) or, without one, where GTK places it (at the pointer).
  void popup(void* gtk_window, std::optional<LogicalPosition> at);

  // ---- items
  std::string text() const;
  void set_text(std::string text);
  bool enabled() const { return options_.enabled; }
  void set_enabled(bool enabled);
  bool checked() const { return options_.checked; }
  void set_checked(bool checked);
  MenuResult<void> set_accelerator(std::optional<std::string> accelerator);
  void set_icon(std::optional<MenuIcon> icon);

  // Signal handlers (GtkWidget*, this).
  static void on_activated(void* widget, void* self);
  static void on_widget_destroyed(void* widget, void* self);
  static void on_shell_destroyed(void* shell, void* self);

 private:
  explicit NativeMenuItem(NativeMenuOptions options);
  // GtkWidget* showing this item inside a shell that has this accelerator group (or none).
  void* build_widget(void* accel_group);
  // The same for a place in `shell` (GtkMenuShell*), with the shell's accelerator group.
  void* build_widget_in(void* shell);
  // Builds this item into `shell` at `position` (-1: the end), with everything it holds.
  void place_in(void* shell, int position);
  void add_shell(void* shell);
  // Builds the children into an empty shell, and theirs into their submenus, level by level.
  void fill_shell(void* shell);
  void apply_text(void* widget) const;
  void apply_icon(void* widget) const;
  void apply_accelerator(void* widget, unsigned old_key, unsigned old_mods) const;
  // Whether this item is `other` or holds it at any depth.
  bool is_or_holds(const NativeMenuItem& other) const;
  // Submenus on the longest chain from this item down through its children (down) or up through
  // the containers holding it (up), counting this item if it is a submenu.
  size_t submenu_depth(bool down) const;

  NativeMenuOptions options_;
  unsigned accel_key_ = 0;
  unsigned accel_mods_ = 0;
  std::vector<std::shared_ptr<NativeMenuItem>> children_;
  std::vector<NativeMenuItem*> parents_;  // one entry per place in a container; they hold us
  std::vector<void*> shells_;   // GtkMenuShell*: bars, submenus and context menus showing the children
  std::vector<void*> widgets_;  // GtkMenuItem*: this item wherever it is shown
  void* popup_menu_ = nullptr;  // GtkMenu*, our reference
  std::thread::id created_on_;  // the main thread
};

// A new item id, unique within the process. Any thread.
std::string generate_menu_id();

// Receives the id of every activated item (main thread). Installed once at start.
void set_menu_activation_handler(std::function<void(const std::string& id)> handler);
// What the predefined Quit item does.
void set_menu_quit_handler(std::function<void()> handler);

}  // namespace corvel
