/*
 * Implements the menu handles, whose copies share one MenuInner. An operation on the native object
 * copies the shared pointer into a task, runs it on the main thread and waits for the answer.
 * Containers also keep a list of child handles, which mirrors the native order and can be read
 * from any thread under a mutex. The create functions fill NativeMenuOptions and pass through
 * create_inner; when the last handle goes, the destructor releases the children in a loop and
 * posts the native release.
 */
#include "engine/menu/menu.h"

#include <mutex>

#include "engine/image/image_resource.h"
#include "engine/menu/main_thread_task.h"
#include "engine/menu/menu_channels.h"
#include "engine/window/window.h"

namespace corvel {

// The record behind every handle. It owns its children through their handles, so a child lives on
// while its parent or any other handle refers to it.
struct MenuInner {
  MenuInner(AppHandle app_, MenuId id_, ItemKind kind_, std::shared_ptr<NativeMenuItem> native_)
      : app(std::move(app_)), id(std::move(id_)), kind(kind_), native(std::move(native_)) {}
  ~MenuInner();

  AppHandle app;
  MenuId id;
  ItemKind kind;
  std::shared_ptr<NativeMenuItem> native;  // used and released on the main thread only
  // Guards children: items and get read it on the caller's thread, while tasks on the main thread
  // change it.
  mutable std::mutex children_mutex;
  // Same order and length as the native child list, so one index addresses both.
  std::vector<MenuItemKind> children;
};

namespace {

// Wraps the native layer's message text in the engine's error type.
Error menu_error(std::string text) { return Error(Error::Kind::Menu, {std::move(text)}); }

// Uses inner only to reach the application; a task that touches the record must capture its own
// copy of the pointer.
template <class T>
EngineResult<T> on_main(const std::shared_ptr<MenuInner>& inner, std::function<EngineResult<T>()> task) {
  return run_on_main_thread_and_wait<T>(inner->app, std::move(task));
}

// Creates the native object on the main thread and the record around it on the calling thread. An
// empty id counts as none given and is replaced first, so the native object and the record carry
// the same id.
EngineResult<std::shared_ptr<MenuInner>> create_inner(const AppHandle& app, ItemKind kind, NativeMenuOptions options) {
  if (options.id.empty()) options.id = generate_menu_id();
  // Copied before options is moved into the task.
  MenuId id = options.id;
  auto native = run_on_main_thread_and_wait<std::shared_ptr<NativeMenuItem>>(
      app, [options = std::move(options)]() -> EngineResult<std::shared_ptr<NativeMenuItem>> {
        auto created = NativeMenuItem::create(options);
        if (!created) return fail(menu_error(std::move(created).error()));
        return std::move(created).value();
      });
  if (!native) return fail(std::move(native).error());
  return std::make_shared<MenuInner>(app, std::move(id), kind, std::move(native).value());
}

// A missing id becomes an empty one, which create_inner replaces with a generated id.
NativeMenuOptions options_of(NativeMenuKind kind, std::optional<MenuId> id, std::optional<std::string> text, bool enabled) {
  NativeMenuOptions options;
  options.kind = kind;
  options.id = id.value_or("");
  options.text = std::move(text);
  options.enabled = enabled;
  return options;
}

// No icon is a success holding an empty value, which callers can tell apart from an icon that
// failed to convert.
EngineResult<std::optional<MenuIcon>> menu_icon(const std::optional<ItemIcon>& icon) {
  if (!icon) return std::optional<MenuIcon>();
  auto converted = to_menu_icon(*icon);
  if (!converted) return fail(std::move(converted).error());
  return std::optional<MenuIcon>(std::move(converted).value());
}

}  // namespace

namespace {

// Releasing a child may release its own children: those wait in the list of the outermost
// release, so a deep menu goes in a loop rather than in destructors nested as deep as the menu.
void release_children(std::vector<MenuItemKind> children) {
  // Points to the outermost call's list while a release is running on this thread, and is null
  // otherwise. A nested call only queues its children there and returns.
  static thread_local std::vector<MenuItemKind>* pending = nullptr;
  if (pending) {
    for (auto& child : children) pending->push_back(std::move(child));
    return;
  }
  std::vector<MenuItemKind> list = std::move(children);
  pending = &list;
  while (!list.empty()) {
    // The handle leaves the list before it is destroyed, because its destructor may push onto that
    // same list. For a menu holding submenu S with item X, the list goes from S to empty, then to
    // X as S is destroyed, and the next pass releases X.
    std::optional<MenuItemKind> last(std::move(list.back()));
    list.pop_back();
    last.reset();
  }
  // Must be cleared before list goes out of scope, or the next release on this thread would push
  // into a dead vector.
  pending = nullptr;
}

}  // namespace

// The script channel goes with the id; the native object goes on the main thread. Once the loop
// is gone nothing can run there and the object is left to the process's end.
MenuInner::~MenuInner() {
  release_children(std::move(children));
  // The channel state may be absent, in which case there is nothing to remove.
  if (auto channels = app.try_state<MenuChannels>()) channels->remove(id);
  // The extra shared pointer lets the task itself drop the native reference, on the main thread,
  // no matter where the closure is destroyed. It also leaves this function a way to reach the
  // object when posting fails.
  auto holder = std::make_shared<std::shared_ptr<NativeMenuItem>>(std::move(native));
  auto posted = app.runtime()->run_on_main_thread([holder] { holder->reset(); });
  // The allocated pointer is never deleted, so the reference count stays above zero and the native
  // destructor does not run on the wrong thread.
  if (!posted) new std::shared_ptr<NativeMenuItem>(std::move(*holder));  // NOLINT: deliberately kept
}

// There is no default case, so a compiler can warn when a new kind lacks a name; the empty text
// covers values outside the enumeration.
std::string_view item_kind_name(ItemKind kind) {
  switch (kind) {
    case ItemKind::Menu: return "Menu";
    case ItemKind::MenuItem: return "MenuItem";
    case ItemKind::Predefined: return "Predefined";
    case ItemKind::Submenu: return "Submenu";
    case ItemKind::Check: return "Check";
    case ItemKind::Icon: return "Icon";
  }
  return "";
}

// ---- every kind

const MenuId& MenuBase::id() const { return inner_->id; }
ItemKind MenuBase::kind() const { return inner_->kind; }
const AppHandle& MenuBase::app_handle() const { return inner_->app; }

EngineResult<std::string> MenuBase::text() const {
  // The local copy lets the task capture the shared pointer rather than this, so the record
  // outlives the handle if need be. The operations below follow the same pattern.
  auto inner = inner_;
  return on_main<std::string>(inner, [inner]() -> EngineResult<std::string> { return inner->native->text(); });
}

EngineResult<void> MenuBase::set_text(std::string text) const {
  auto inner = inner_;
  return on_main<void>(inner, [inner, text = std::move(text)]() -> EngineResult<void> {
    inner->native->set_text(text);
    return {};
  });
}

EngineResult<bool> MenuBase::is_enabled() const {
  auto inner = inner_;
  return on_main<bool>(inner, [inner]() -> EngineResult<bool> { return inner->native->enabled(); });
}

EngineResult<void> MenuBase::set_enabled(bool enabled) const {
  auto inner = inner_;
  return on_main<void>(inner, [inner, enabled]() -> EngineResult<void> {
    inner->native->set_enabled(enabled);
    return {};
  });
}

// Unlike the setters for text and state, the native call can refuse here, and its message comes
// back as a Menu error.
EngineResult<void> MenuBase::set_accelerator(std::optional<std::string> accelerator) const {
  auto inner = inner_;
  return on_main<void>(inner, [inner, accelerator = std::move(accelerator)]() -> EngineResult<void> {
    auto set = inner->native->set_accelerator(accelerator);
    if (!set) return fail(menu_error(std::move(set).error()));
    return {};
  });
}

EngineResult<bool> MenuBase::is_checked() const {
  auto inner = inner_;
  return on_main<bool>(inner, [inner]() -> EngineResult<bool> { return inner->native->checked(); });
}

EngineResult<void> MenuBase::set_checked(bool checked) const {
  auto inner = inner_;
  return on_main<void>(inner, [inner, checked]() -> EngineResult<void> {
    inner->native->set_checked(checked);
    return {};
  });
}

// The image is converted on the calling thread first, so one that cannot be converted returns an
// error with the item unchanged. No image passes an empty value on to the native item.
EngineResult<void> MenuBase::set_icon(std::optional<Image> icon) const {
  std::optional<ItemIcon> item_icon;
  if (icon) item_icon = ItemIcon(std::move(*icon));
  auto converted = menu_icon(item_icon);
  if (!converted) return fail(std::move(converted).error());
  auto inner = inner_;
  return on_main<void>(inner, [inner, icon = std::move(converted).value()]() -> EngineResult<void> {
    inner->native->set_icon(icon);
    return {};
  });
}

// Passes a theme icon name instead of image data, so there is no conversion that could fail.
EngineResult<void> MenuBase::set_native_icon(std::optional<NativeIcon> icon) const {
  std::optional<MenuIcon> converted;
  if (icon) converted = MenuIcon(std::string(native_icon_theme_name(*icon)));
  auto inner = inner_;
  return on_main<void>(inner, [inner, converted]() -> EngineResult<void> {
    inner->native->set_icon(converted);
    return {};
  });
}

// ---- containers

namespace {

// Adds at the position `where` picks from the current child count, native first.
EngineResult<void> add_child(const std::shared_ptr<MenuInner>& inner, const MenuItemKind& item,
                             std::function<EngineResult<size_t>(size_t count)> where) {
  // where runs inside the task, so the count it sees cannot change before the insert: child lists
  // change on the main thread only. A refused insert returns before children is touched and the
  // two lists stay alike.
  return on_main<void>(inner, [inner, item, where = std::move(where)]() -> EngineResult<void> {
    auto position = where(inner->native->child_count());
    if (!position) return fail(std::move(position).error());
    auto added = inner->native->insert(item.base().inner()->native, *position);
    if (!added) return fail(menu_error(std::move(added).error()));
    std::lock_guard lock(inner->children_mutex);
    // Inserting C at 1 into A, B gives A, C, B here as in the native list. The iterator needs a
    // position no larger than the list, which rests on the native insert having accepted it.
    inner->children.insert(inner->children.begin() + std::ptrdiff_t(*position), item);
    return {};
  });
}

}  // namespace

EngineResult<void> MenuContainer::append(const MenuItemKind& item) const {
  // The count itself is the position just past the last child.
  return add_child(inner_, item, [](size_t count) -> EngineResult<size_t> { return count; });
}

EngineResult<void> MenuContainer::prepend(const MenuItemKind& item) const {
  return add_child(inner_, item, [](size_t) -> EngineResult<size_t> { return size_t{0}; });
}

EngineResult<void> MenuContainer::insert(const MenuItemKind& item, size_t position) const {
  return add_child(inner_, item, [position](size_t) -> EngineResult<size_t> { return position; });
}

// Having no child with this id is a success. If the native side refuses part way, the children
// removed so far stay removed.
EngineResult<void> MenuContainer::remove(const MenuItemKind& item) const {
  auto inner = inner_;
  MenuId id = item.id();
  return on_main<void>(inner, [inner, id]() -> EngineResult<void> {
    std::vector<MenuItemKind> children;
    {
      std::lock_guard lock(inner->children_mutex);
      // Working from a copy keeps the mutex free during the native calls. The copy also holds the
      // removed handles until the task ends, so no child's destructor runs under the lock.
      children = inner->children;
    }
    // Goes backwards because a removal shifts only the later positions. With ids a, b, a, removing
    // a takes index 2 and then index 0, both still correct; going forwards, the first removal
    // would move the second a to index 1.
    for (size_t i = children.size(); i-- > 0;) {
      if (children[i].id() != id) continue;
      auto removed = inner->native->remove(i);
      if (!removed) return fail(menu_error(std::move(removed).error()));
      std::lock_guard lock(inner->children_mutex);
      inner->children.erase(inner->children.begin() + std::ptrdiff_t(i));
    }
    return {};
  });
}

EngineResult<std::optional<MenuItemKind>> MenuContainer::remove_at(size_t position) const {
  auto inner = inner_;
  using Answer = std::optional<MenuItemKind>;
  return on_main<Answer>(inner, [inner, position]() -> EngineResult<Answer> {
    // Checked inside the task against the current count; a position past the end is a success with
    // nothing in it.
    if (position >= inner->native->child_count()) return Answer();
    auto removed = inner->native->remove(position);
    if (!removed) return fail(menu_error(std::move(removed).error()));
    std::lock_guard lock(inner->children_mutex);
    // Copied out before the erase, so the returned handle keeps the child alive.
    Answer item(inner->children[position]);
    inner->children.erase(inner->children.begin() + std::ptrdiff_t(position));
    return item;
  });
}

// Returns a snapshot: later changes to the menu do not show in it, but its handles refer to the
// same items.
std::vector<MenuItemKind> MenuContainer::items() const {
  std::lock_guard lock(inner_->children_mutex);
  return inner_->children;
}

// Does not search inside submenus. With duplicate ids the first child wins.
std::optional<MenuItemKind> MenuContainer::get(const MenuId& id) const {
  std::lock_guard lock(inner_->children_mutex);
  for (const MenuItemKind& child : inner_->children) {
    if (child.id() == id) return child;
  }
  return std::nullopt;
}

// The native popup takes logical coordinates, so a given point is converted with the window's
// scale factor before the task is posted. Without a point the scale is not asked for.
EngineResult<void> MenuContainer::popup(const Window& window, std::optional<Position> at) const {
  std::optional<LogicalPosition> logical;
  if (at) {
    auto scale = window.dispatcher().scale_factor();
    if (!scale) return fail(Error(std::move(scale).error()));
    logical = at->to_logical(*scale);
  }
  auto inner = inner_;
  return on_main<void>(inner, [inner, window, logical]() -> EngineResult<void> {
    // The native window is fetched inside the task, on the main thread where it is used.
    auto native_window = window.dispatcher().gtk_window();
    if (!native_window) return fail(Error(std::move(native_window).error()));
    inner->native->popup(*native_window, logical);
    return {};
  });
}

// Calls the native object directly, without the hop through on_main, so the caller must already be
// on the main thread.
void Menu::attach_to(void* gtk_window, void* vbox) const { inner_->native->attach_bar(gtk_window, vbox); }
void Menu::detach_from(void* vbox) const { inner_->native->detach_bar(vbox); }

// ---- creation

EngineResult<Menu> Menu::create(const AppHandle& app, std::optional<MenuId> id) {
  auto inner = create_inner(app, ItemKind::Menu, options_of(NativeMenuKind::Menu, std::move(id), std::nullopt, true));
  if (!inner) return fail(std::move(inner).error());
  return Menu(std::move(inner).value());
}

EngineResult<Submenu> Submenu::create(const AppHandle& app, std::optional<MenuId> id, std::string text, bool enabled,
                                      std::optional<ItemIcon> icon) {
  // The icon is converted before create_inner runs, so a bad icon fails before any native object
  // exists.
  NativeMenuOptions options = options_of(NativeMenuKind::Submenu, std::move(id), std::move(text), enabled);
  auto converted = menu_icon(icon);
  if (!converted) return fail(std::move(converted).error());
  options.icon = std::move(converted).value();
  auto inner = create_inner(app, ItemKind::Submenu, std::move(options));
  if (!inner) return fail(std::move(inner).error());
  return Submenu(std::move(inner).value());
}

EngineResult<MenuItem> MenuItem::create(const AppHandle& app, std::optional<MenuId> id, std::string text, bool enabled,
                                        std::optional<std::string> accelerator) {
  NativeMenuOptions options = options_of(NativeMenuKind::Normal, std::move(id), std::move(text), enabled);
  options.accelerator = std::move(accelerator);
  auto inner = create_inner(app, ItemKind::MenuItem, std::move(options));
  if (!inner) return fail(std::move(inner).error());
  return MenuItem(std::move(inner).value());
}

EngineResult<CheckMenuItem> CheckMenuItem::create(const AppHandle& app, std::optional<MenuId> id, std::string text,
                                                  bool enabled, bool checked, std::optional<std::string> accelerator) {
  // The initial check state travels in the options, so the item is created with it and needs no
  // set_checked call afterwards.
  NativeMenuOptions options = options_of(NativeMenuKind::Check, std::move(id), std::move(text), enabled);
  options.checked = checked;
  options.accelerator = std::move(accelerator);
  auto inner = create_inner(app, ItemKind::Check, std::move(options));
  if (!inner) return fail(std::move(inner).error());
  return CheckMenuItem(std::move(inner).value());
}

EngineResult<IconMenuItem> IconMenuItem::create(const AppHandle& app, std::optional<MenuId> id, std::string text,
                                                bool enabled, std::optional<ItemIcon> icon,
                                                std::optional<std::string> accelerator) {
  NativeMenuOptions options = options_of(NativeMenuKind::Icon, std::move(id), std::move(text), enabled);
  auto converted = menu_icon(icon);
  if (!converted) return fail(std::move(converted).error());
  options.icon = std::move(converted).value();
  options.accelerator = std::move(accelerator);
  auto inner = create_inner(app, ItemKind::Icon, std::move(options));
  if (!inner) return fail(std::move(inner).error());
  return IconMenuItem(std::move(inner).value());
}

// Takes no id from the caller, so each predefined item gets a generated one.
EngineResult<PredefinedMenuItem> PredefinedMenuItem::create(const AppHandle& app, PredefinedKind kind,
                                                            std::optional<std::string> text,
                                                            std::optional<AboutMetadata> about) {
  // Only an About icon needs this check, and it comes before any native work.
  if (about && about->icon) {
    if (auto fits = check_icon_size(*about->icon); !fits) return fail(std::move(fits).error());
  }
  NativeMenuOptions options = options_of(NativeMenuKind::Predefined, std::nullopt, std::move(text), true);
  options.predefined = kind;
  options.about = std::move(about);
  auto inner = create_inner(app, ItemKind::Predefined, std::move(options));
  if (!inner) return fail(std::move(inner).error());
  return PredefinedMenuItem(std::move(inner).value());
}

// Gives access to what all kinds share without the caller knowing which one is held. The lambda's
// return type is spelled out so that visit yields a reference to the stored item, not a copy; it
// is valid only while this MenuItemKind lives and keeps its value.
const MenuBase& MenuItemKind::base() const {
  return std::visit([](const auto& item) -> const MenuBase& { return item; }, value_);
}

}  // namespace corvel
