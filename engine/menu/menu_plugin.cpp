/*
 * Answers a script's menu calls by turning JSON arguments into engine menu objects and handing
 * back ids of entries in the calling webview's resource table. A call that names an existing
 * object goes through object_arg, container_arg, menu_arg or check_arg to that table, while
 * payloads for items go through make_item, which recurses for nested submenus. Handlers are kept
 * apart from the items, in the MenuChannels state that setup creates: bind_handler files a channel
 * under an id, and forward_activation looks it up by that id when an item is activated.
 */
#include "engine/menu/menu_plugin.h"

#include "engine/command/command_set.h"
#include "engine/menu/menu.h"
#include "engine/menu/menu_channels.h"
#include "engine/menu/menu_payload.h"
#include "engine/window/window_values.h"
#include "engine/run_event.h"
#include "engine/window/window.h"

namespace corvel {
namespace {

using namespace menu_payload;
using Json = nlohmann::json;

Error unexpected_kind() { return Error(Error::Kind::UnexpectedMenuKind); }

bool accepts(std::initializer_list<ItemKind> kinds, ItemKind kind) {
  for (ItemKind accepted : kinds) {
    if (accepted == kind) return true;
  }
  return false;
}

// Looks `rid` up as a T and widens the pointer to MenuBase. The result shares ownership with the
// table entry, so the object stays alive for the running command even if the entry is dropped
// meanwhile.
template <class T>
EngineResult<std::shared_ptr<MenuBase>> typed(const ResourceTable& table, ResourceId rid) {
  auto found = table.get_as<T>(rid);
  if (!found) return fail(std::move(found).error());
  return std::shared_ptr<MenuBase>(std::move(found).value());
}

// The object under `rid`, which must be of `kind`.
EngineResult<std::shared_ptr<MenuBase>> lookup(const ResourceTable& table, ResourceId rid, ItemKind kind) {
  switch (kind) {
    case ItemKind::Menu: return typed<Menu>(table, rid);
    case ItemKind::MenuItem: return typed<MenuItem>(table, rid);
    case ItemKind::Predefined: return typed<PredefinedMenuItem>(table, rid);
    case ItemKind::Submenu: return typed<Submenu>(table, rid);
    case ItemKind::Check: return typed<CheckMenuItem>(table, rid);
    case ItemKind::Icon: return typed<IconMenuItem>(table, rid);
  }
  // Reached only by a value that matches no case above.
  return fail(unexpected_kind());
}

// A found object as a child item; a menu is never one.
EngineResult<MenuItemKind> as_item(const std::shared_ptr<MenuBase>& object) {
  // kind() decides which static_cast is used, so an object's kind() has to agree with its real
  // class, or the cast is undefined behaviour.
  switch (object->kind()) {
    case ItemKind::MenuItem: return MenuItemKind(static_cast<const MenuItem&>(*object));
    case ItemKind::Predefined: return MenuItemKind(static_cast<const PredefinedMenuItem&>(*object));
    case ItemKind::Submenu: return MenuItemKind(static_cast<const Submenu&>(*object));
    case ItemKind::Check: return MenuItemKind(static_cast<const CheckMenuItem&>(*object));
    case ItemKind::Icon: return MenuItemKind(static_cast<const IconMenuItem&>(*object));
    case ItemKind::Menu: break;
  }
  return fail(unexpected_kind());
}

// Each table entry is a handle of its own to the shared object.
ResourceId add_to_table(const CommandCall& call, const MenuItemKind& item) {
  // The visit recovers the concrete handle type, so the entry is stored as that T and lookup can
  // ask for it by kind later. Each call adds a new entry: asking twice for the same item gives two
  // rids for one item.
  return std::visit(
      [&](const auto& handle) {
        using T = std::decay_t<decltype(handle)>;
        return call.webview().resources_table().add(std::make_shared<T>(handle));
      },
      item.value());
}

Json rid_and_id(ResourceId rid, const MenuId& id) { return Json::array({rid, id}); }
// A reference goes out in three parts, [rid, id, kind name], so the script learns the item's id
// along with the rid and kind it needs to name the item in later calls.
Json item_reference(ResourceId rid, const MenuItemKind& item) {
  return Json::array({rid, item.id(), item_kind_name(item.kind())});
}

// ---- arguments

EngineResult<ItemKind> kind_arg(const CommandCall& call) { return call.arg<ItemKind>("kind", read_item_kind); }

// `rid` and `kind`, the kind one of `kinds`.
EngineResult<std::shared_ptr<MenuBase>> object_arg(const CommandCall& call, std::initializer_list<ItemKind> kinds) {
  // The kind is checked against `kinds` before the table is consulted, so a kind the command does
  // not take fails as unexpected even when the rid exists.
  CORVEL_TRY(ResourceId rid, call.arg<ResourceId>("rid"));
  CORVEL_TRY(ItemKind kind, kind_arg(call));
  if (!accepts(kinds, kind)) return fail(unexpected_kind());
  return lookup(call.webview().resources_table(), rid, kind);
}

// The cast needs no runtime check because object_arg lets through only Menu and Submenu. A kind
// added to this list must derive from MenuContainer as well.
EngineResult<std::shared_ptr<MenuContainer>> container_arg(const CommandCall& call) {
  CORVEL_TRY(auto object, object_arg(call, {ItemKind::Menu, ItemKind::Submenu}));
  return std::static_pointer_cast<MenuContainer>(object);
}

// Reads no `kind`, since only a menu can become a menu bar; the table is asked for a Menu
// outright.
EngineResult<std::shared_ptr<Menu>> menu_arg(const CommandCall& call) {
  CORVEL_TRY(ResourceId rid, call.arg<ResourceId>("rid"));
  return call.webview().resources_table().get_as<Menu>(rid);
}

// The window named by `window`, or the caller's own; nothing for a label no window has.
EngineResult<std::optional<Window>> window_arg(const CommandCall& call) {
  // An unknown label is a successful but empty result, which the callers turn into null. A failure
  // of call.window() is passed on as an error.
  CORVEL_TRY(auto label, call.optional_arg<std::string>("window"));
  if (label) return call.app().get_window(*label);
  CORVEL_TRY(Window window, call.window());
  return std::optional<Window>(std::move(window));
}

// ---- building items from payloads

void bind_handler(const CommandCall& call, const MenuId& id, const JavaScriptChannelId& handler) {
  // The channel is made on the calling webview, so activations reach the script that created the
  // item, whichever window shows it. The id is the only key, and menus, submenus and items share
  // one key space.
  call.app().state<MenuChannels>()->set(id, handler.channel_on(call.webview()));
}

// No icon gives an empty optional and a named icon is passed on as it is. An image is resolved
// against the caller's resource table, the one step here that can fail.
EngineResult<std::optional<ItemIcon>> item_icon(const CommandCall& call, const std::optional<Icon>& icon) {
  if (!icon) return std::optional<ItemIcon>();
  if (auto* named = std::get_if<NativeIcon>(&*icon)) return std::optional<ItemIcon>(*named);
  CORVEL_TRY(Image image, std::get<JsImage>(*icon).into_img(call.webview().resources_table()));
  return std::optional<ItemIcon>(std::move(image));
}

EngineResult<AboutMetadata> about_metadata(const CommandCall& call, const AboutMetadataPayload& payload) {
  // The fields are matched by position, so their order must follow that of AboutMetadata. The icon
  // starts out empty and is filled below, because resolving it can fail.
  AboutMetadata about{payload.name,    payload.version, payload.short_version, payload.authors,
                      payload.comments, payload.copyright, payload.license,     payload.website,
                      payload.website_label, payload.credits, std::nullopt};
  if (payload.icon) {
    CORVEL_TRY(Image icon, payload.icon->into_img(call.webview().resources_table()));
    about.icon = std::move(icon);
  }
  return about;
}

// Declared ahead because the builders are mutually recursive: make_item calls make_submenu, which
// calls append_all, which calls make_item for each child. The nesting of the payload sets the
// depth of the calls.
EngineResult<MenuItemKind> make_item(const CommandCall& call, const MenuItemPayloadKind& payload);

// Builds and appends one payload at a time, in list order, and stops at the first failure. Its
// callers then return the error before the container gets a table entry, so the script never
// receives a half-filled menu.
template <class Container>
EngineResult<void> append_all(const CommandCall& call, const Container& container,
                              const std::vector<MenuItemPayloadKind>& items) {
  for (const MenuItemPayloadKind& payload : items) {
    CORVEL_TRY(MenuItemKind item, make_item(call, payload));
    CORVEL_CHECK(container.append(item));
  }
  return {};
}

// Takes the finished result of a create call, so the error path and the binding are written once
// for three builders. The id comes from the created item because a payload's id may be absent, and
// it is read before the item is moved out.
template <class T>
EngineResult<MenuItemKind> with_handler(const CommandCall& call, EngineResult<T> created,
                                        const std::optional<JavaScriptChannelId>& handler) {
  if (!created) return fail(std::move(created).error());
  if (handler) bind_handler(call, created->id(), *handler);
  return MenuItemKind(std::move(created).value());
}

// An absent `enabled` means enabled; the check, icon and submenu builders use the same default.
EngineResult<MenuItemKind> make_normal(const CommandCall& call, const MenuItemPayload& p) {
  return with_handler(call, MenuItem::create(call.app(), p.id, p.text, p.enabled.value_or(true), p.accelerator),
                      p.handler);
}

EngineResult<MenuItemKind> make_check(const CommandCall& call, const CheckMenuItemPayload& p) {
  const MenuItemPayload& i = p.item;
  return with_handler(
      call, CheckMenuItem::create(call.app(), i.id, i.text, i.enabled.value_or(true), p.checked, i.accelerator),
      i.handler);
}

// The icon is converted first, so an image that cannot be resolved fails the call before an item
// is created.
EngineResult<MenuItemKind> make_icon(const CommandCall& call, const IconMenuItemPayload& p) {
  const MenuItemPayload& i = p.item;
  CORVEL_TRY(auto icon, item_icon(call, p.icon));
  return with_handler(call,
                      IconMenuItem::create(call.app(), i.id, i.text, i.enabled.value_or(true), icon, i.accelerator),
                      i.handler);
}

// The submenu is created before its children because they are appended to the engine object
// itself. Its payload carries no handler, so nothing is bound for it here; the children bind their
// own through make_item.
EngineResult<Submenu> make_submenu(const CommandCall& call, const SubmenuPayload& p) {
  CORVEL_TRY(auto icon, item_icon(call, p.icon));
  CORVEL_TRY(Submenu submenu, Submenu::create(call.app(), p.id, p.text, p.enabled.value_or(true), icon));
  CORVEL_CHECK(append_all(call, submenu, p.items));
  return submenu;
}

// An absent text is passed on as absent, not turned into an empty string as new_object does for
// the other item kinds.
EngineResult<PredefinedMenuItem> make_predefined(const CommandCall& call, const Predefined& item,
                                                 std::optional<std::string> text) {
  std::optional<AboutMetadata> about;
  if (item.about) {
    CORVEL_TRY(AboutMetadata metadata, about_metadata(call, *item.about));
    about = std::move(metadata);
  }
  return PredefinedMenuItem::create(call.app(), item.kind, std::move(text), std::move(about));
}

// Picks the builder by the payload's type at compile time. A reference yields a handle to the
// object that already exists, while the other forms create a new one and bind the handler they
// carry, if any.
EngineResult<MenuItemKind> make_item(const CommandCall& call, const MenuItemPayloadKind& payload) {
  return std::visit(
      [&](const auto& p) -> EngineResult<MenuItemKind> {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, ItemReference>) {
          // lookup would accept a menu, so the kind is refused here, before the table is touched.
          if (p.kind == ItemKind::Menu) return fail(unexpected_kind());
          CORVEL_TRY(auto object, lookup(call.webview().resources_table(), p.rid, p.kind));
          return as_item(object);
        } else if constexpr (std::is_same_v<P, PredefinedMenuItemPayload>) {
          CORVEL_TRY(PredefinedMenuItem item, make_predefined(call, p.item, p.text));
          return MenuItemKind(std::move(item));
        } else if constexpr (std::is_same_v<P, CheckMenuItemPayload>) {
          return make_check(call, p);
        } else if constexpr (std::is_same_v<P, IconMenuItemPayload>) {
          return make_icon(call, p);
        } else if constexpr (std::is_same_v<P, SubmenuPayload>) {
          CORVEL_TRY(Submenu submenu, make_submenu(call, p));
          return MenuItemKind(std::move(submenu));
        } else {
          // MenuItemPayload is the one alternative left. A type added to the variant would land
          // here too unless it gets a branch above.
          return make_normal(call, p);
        }
      },
      payload.value);
}

EngineResult<std::vector<MenuItemPayloadKind>> items_arg(const CommandCall& call) {
  return call.arg<std::vector<MenuItemPayloadKind>>("items", read_item_payloads);
}

// ---- commands

// The object `new` builds for a kind from its options.
EngineResult<std::pair<ResourceId, MenuId>> new_object(const CommandCall& call, ItemKind kind, const NewOptions& o) {
  // Gathers the fields that the normal, check and icon cases share. The handler stays empty
  // because new_command does the binding for each kind; setting it here would bind those three
  // twice.
  MenuItemPayload item{std::nullopt, o.id, o.text.value_or(""), o.enabled, o.accelerator};
  std::optional<MenuItemKind> created;
  switch (kind) {
    // A menu cannot be held in a MenuItemKind, so this case adds its own table entry and returns
    // instead of filling `created`.
    case ItemKind::Menu: {
      CORVEL_TRY(Menu menu, Menu::create(call.app(), o.id));
      CORVEL_CHECK(append_all(call, menu, o.items.value_or(std::vector<MenuItemPayloadKind>{})));
      ResourceId rid = call.webview().resources_table().add(std::make_shared<Menu>(menu));
      return std::pair<ResourceId, MenuId>(rid, menu.id());
    }
    case ItemKind::MenuItem: {
      CORVEL_TRY(MenuItemKind made, make_normal(call, item));
      created = std::move(made);
      break;
    }
    case ItemKind::Check: {
      CORVEL_TRY(MenuItemKind made, make_check(call, CheckMenuItemPayload{item, o.checked.value_or(false)}));
      created = std::move(made);
      break;
    }
    case ItemKind::Icon: {
      // IconMenuItemPayload has no way to say "no icon", so a missing option falls back to the
      // User icon.
      CORVEL_TRY(MenuItemKind made, make_icon(call, IconMenuItemPayload{item, o.icon.value_or(Icon(NativeIcon::User))}));
      created = std::move(made);
      break;
    }
    case ItemKind::Submenu: {
      SubmenuPayload submenu{o.id, o.text.value_or(""), o.enabled, o.items.value_or(std::vector<MenuItemPayloadKind>{}),
                             o.icon};
      CORVEL_TRY(Submenu made, make_submenu(call, submenu));
      created = MenuItemKind(std::move(made));
      break;
    }
    case ItemKind::Predefined: {
      // The kind alone does not tell which predefined item is wanted, so this option has no
      // default, unlike the others.
      if (!o.item) return fail(Error::anyhow("the `item` option is required for a `Predefined` menu item"));
      CORVEL_TRY(PredefinedMenuItem made, make_predefined(call, *o.item, o.text));
      created = MenuItemKind(std::move(made));
      break;
    }
  }
  // Each case that gets this far has filled `created`. A kind added to the switch must do the
  // same, or this dereference is undefined behaviour.
  return std::pair<ResourceId, MenuId>(add_to_table(call, *created), created->id());
}

// All arguments are read before anything is built, so a missing or malformed handler leaves no
// entry in the table. Binding comes last because the id may only be known once the object exists.
// Absent options count as an empty set: a normal item then gets the text "" and is enabled.
CommandResult new_command(const CommandCall& call) {
  CORVEL_TRY(ItemKind kind, kind_arg(call));
  CORVEL_TRY(auto options, call.optional_arg<NewOptions>("options", read_new_options));
  CORVEL_TRY(JavaScriptChannelId handler, call.arg<JavaScriptChannelId>("handler", JavaScriptChannelId::from_json));
  CORVEL_TRY(auto created, new_object(call, kind, options.value_or(NewOptions{})));
  bind_handler(call, created.second, handler);
  return rid_and_id(created.first, created.second);
}

// Takes no handler, so the call files no channel for the menu or its items.
CommandResult create_default(const CommandCall& call) {
  CORVEL_TRY(Menu menu, Menu::default_menu(call.app()));
  ResourceId rid = call.webview().resources_table().add(std::make_shared<Menu>(menu));
  return rid_and_id(rid, menu.id());
}

// The whole list is parsed before the first item is built, so malformed JSON changes nothing. If
// building or appending fails later on, the items already added stay in the container; prepend and
// insert work the same way.
CommandResult append(const CommandCall& call) {
  CORVEL_TRY(auto container, container_arg(call));
  CORVEL_TRY(auto items, items_arg(call));
  for (const MenuItemPayloadKind& payload : items) {
    CORVEL_TRY(MenuItemKind item, make_item(call, payload));
    CORVEL_CHECK(container->append(item));
  }
  return nullptr;
}

// Each element goes to the start as it comes: the last one ends up first.
CommandResult prepend(const CommandCall& call) {
  CORVEL_TRY(auto container, container_arg(call));
  CORVEL_TRY(auto items, items_arg(call));
  // With A, B and C given for a container that holds X, the order goes A X, then B A X, then C B A
  // X.
  for (const MenuItemPayloadKind& payload : items) {
    CORVEL_TRY(MenuItemKind item, make_item(call, payload));
    CORVEL_CHECK(container->prepend(item));
  }
  return nullptr;
}

CommandResult insert(const CommandCall& call) {
  CORVEL_TRY(auto container, container_arg(call));
  CORVEL_TRY(auto items, items_arg(call));
  CORVEL_TRY(uint64_t position, call.arg<uint64_t>("position"));
  for (const MenuItemPayloadKind& payload : items) {
    CORVEL_TRY(MenuItemKind item, make_item(call, payload));
    // Moving the position on after each item keeps the list in its given order: three items
    // inserted at 2 go to 2, 3 and 4. With a fixed position they would end up reversed.
    CORVEL_CHECK(container->insert(item, size_t(position++)));
  }
  return nullptr;
}

// Only the container is asked to let go of the item. The table entry behind the reference is left
// alone, so the script can go on using its rid, for example to append the item elsewhere.
CommandResult remove(const CommandCall& call) {
  CORVEL_TRY(auto container, container_arg(call));
  CORVEL_TRY(ItemReference reference, call.arg<ItemReference>("item", read_item_reference));
  if (reference.kind == ItemKind::Menu) return fail(unexpected_kind());
  CORVEL_TRY(auto object, lookup(call.webview().resources_table(), reference.rid, reference.kind));
  CORVEL_TRY(MenuItemKind item, as_item(object));
  CORVEL_CHECK(container->remove(item));
  return nullptr;
}

// Gives null when nothing was removed. Otherwise the item gets a new table entry, since the script
// named it by position and may hold no rid for it.
CommandResult remove_at(const CommandCall& call) {
  CORVEL_TRY(auto container, container_arg(call));
  CORVEL_TRY(uint64_t position, call.arg<uint64_t>("position"));
  CORVEL_TRY(auto removed, container->remove_at(size_t(position)));
  if (!removed) return nullptr;
  return item_reference(add_to_table(call, *removed), *removed);
}

// Adds one table entry per child on each call, so listing three children twice creates six
// entries.
CommandResult items(const CommandCall& call) {
  CORVEL_TRY(auto container, container_arg(call));
  Json out = Json::array();
  for (const MenuItemKind& item : container->items()) out.push_back(item_reference(add_to_table(call, item), item));
  return out;
}

// An id the container does not find is a null result, not an error.
CommandResult get(const CommandCall& call) {
  CORVEL_TRY(auto container, container_arg(call));
  CORVEL_TRY(std::string id, call.arg<std::string>("id"));
  auto item = container->get(id);
  if (!item) return nullptr;
  return item_reference(add_to_table(call, *item), *item);
}

CommandResult popup(const CommandCall& call) {
  CORVEL_TRY(auto container, container_arg(call));
  CORVEL_TRY(auto window, window_arg(call));
  CORVEL_TRY(auto at, call.optional_arg<Position>("at", window_values::read_position));
  // Tested only after `at` has been read, so a malformed position is an error even when the window
  // does not exist.
  if (!window) return nullptr;
  CORVEL_CHECK(container->popup(*window, at));
  return nullptr;
}

// Hands the replaced menu back under a new rid, so the script can set it again later; null means
// there was none.
Json previous_menu(const CommandCall& call, const std::optional<Menu>& previous) {
  if (!previous) return nullptr;
  return rid_and_id(call.webview().resources_table().add(std::make_shared<Menu>(*previous)), previous->id());
}

CommandResult set_as_app_menu(const CommandCall& call) {
  CORVEL_TRY(auto menu, menu_arg(call));
  CORVEL_TRY(auto previous, call.app().set_menu(*menu));
  return previous_menu(call, previous);
}

CommandResult set_as_window_menu(const CommandCall& call) {
  CORVEL_TRY(auto menu, menu_arg(call));
  CORVEL_TRY(auto window, window_arg(call));
  // This null looks the same to the script as the one for a window that had no menu before.
  if (!window) return nullptr;
  CORVEL_TRY(auto previous, window->set_menu(*menu));
  return previous_menu(call, previous);
}

// object_arg checks the kind against these lists before a MenuBase method is called. Menu is in
// none of them, predefined items are only in the text list, and submenus have no accelerator.
constexpr std::initializer_list<ItemKind> kWithText = {ItemKind::MenuItem, ItemKind::Predefined, ItemKind::Submenu,
                                                       ItemKind::Check, ItemKind::Icon};
constexpr std::initializer_list<ItemKind> kWithEnabled = {ItemKind::MenuItem, ItemKind::Submenu, ItemKind::Check,
                                                          ItemKind::Icon};
constexpr std::initializer_list<ItemKind> kWithAccelerator = {ItemKind::MenuItem, ItemKind::Check, ItemKind::Icon};
constexpr std::initializer_list<ItemKind> kWithIcon = {ItemKind::Submenu, ItemKind::Icon};

CommandResult text(const CommandCall& call) {
  CORVEL_TRY(auto object, object_arg(call, kWithText));
  CORVEL_TRY(std::string value, object->text());
  return value;
}

CommandResult set_text(const CommandCall& call) {
  CORVEL_TRY(auto object, object_arg(call, kWithText));
  CORVEL_TRY(std::string value, call.arg<std::string>("text"));
  CORVEL_CHECK(object->set_text(std::move(value)));
  return nullptr;
}

CommandResult is_enabled(const CommandCall& call) {
  CORVEL_TRY(auto object, object_arg(call, kWithEnabled));
  CORVEL_TRY(bool enabled, object->is_enabled());
  return enabled;
}

CommandResult set_enabled(const CommandCall& call) {
  CORVEL_TRY(auto object, object_arg(call, kWithEnabled));
  CORVEL_TRY(bool enabled, call.arg<bool>("enabled"));
  CORVEL_CHECK(object->set_enabled(enabled));
  return nullptr;
}

// An absent accelerator is not an error; it is passed on as an empty optional.
CommandResult set_accelerator(const CommandCall& call) {
  CORVEL_TRY(auto object, object_arg(call, kWithAccelerator));
  CORVEL_TRY(auto accelerator, call.optional_arg<std::string>("accelerator"));
  CORVEL_CHECK(object->set_accelerator(std::move(accelerator)));
  return nullptr;
}

// Asks the table for a CheckMenuItem outright, so the two commands that use it need no `kind`
// argument.
EngineResult<std::shared_ptr<CheckMenuItem>> check_arg(const CommandCall& call) {
  CORVEL_TRY(ResourceId rid, call.arg<ResourceId>("rid"));
  return call.webview().resources_table().get_as<CheckMenuItem>(rid);
}

CommandResult is_checked(const CommandCall& call) {
  CORVEL_TRY(auto item, check_arg(call));
  CORVEL_TRY(bool checked, item->is_checked());
  return checked;
}

CommandResult set_checked(const CommandCall& call) {
  CORVEL_TRY(auto item, check_arg(call));
  CORVEL_TRY(bool checked, call.arg<bool>("checked"));
  CORVEL_CHECK(item->set_checked(checked));
  return nullptr;
}

CommandResult set_icon(const CommandCall& call) {
  CORVEL_TRY(auto object, object_arg(call, kWithIcon));
  CORVEL_TRY(auto icon, call.optional_arg<Icon>("icon", read_icon));
  // Converting comes before any change, so an image that cannot be resolved leaves the current
  // icon as it was.
  CORVEL_TRY(auto converted, item_icon(call, icon));
  // Named icons have a setter of their own, while pixels and "no icon" share set_icon, which takes
  // nullopt for the latter.
  if (!converted) {
    CORVEL_CHECK(object->set_icon(std::nullopt));
  } else if (auto* named = std::get_if<NativeIcon>(&*converted)) {
    CORVEL_CHECK(object->set_native_icon(*named));
  } else {
    CORVEL_CHECK(object->set_icon(std::get<Image>(*converted)));
  }
  return nullptr;
}

// The application's Window and Help menus are a macOS notion; the resource id is still read.
CommandResult no_effect_here(const CommandCall& call) {
  CORVEL_TRY(ResourceId rid, call.arg<ResourceId>("rid"));
  (void)rid;
  return nullptr;
}

// The two nsapp names are registered although they do nothing, so a script that calls them with a
// readable rid gets null back.
constexpr Command kCommands[] = {
    {"new", Runs::at_once, new_command},
    {"create_default", Runs::at_once, create_default},
    {"append", Runs::at_once, append},
    {"prepend", Runs::at_once, prepend},
    {"insert", Runs::at_once, insert},
    {"remove", Runs::at_once, remove},
    {"remove_at", Runs::at_once, remove_at},
    {"items", Runs::at_once, items},
    {"get", Runs::at_once, get},
    {"popup", Runs::task, popup},
    {"set_as_app_menu", Runs::task, set_as_app_menu},
    {"set_as_window_menu", Runs::task, set_as_window_menu},
    {"text", Runs::at_once, text},
    {"set_text", Runs::at_once, set_text},
    {"is_enabled", Runs::at_once, is_enabled},
    {"set_enabled", Runs::at_once, set_enabled},
    {"set_accelerator", Runs::at_once, set_accelerator},
    {"is_checked", Runs::at_once, is_checked},
    {"set_checked", Runs::at_once, set_checked},
    {"set_icon", Runs::at_once, set_icon},
    {"set_as_windows_menu_for_nsapp", Runs::at_once, no_effect_here},
    {"set_as_help_menu_for_nsapp", Runs::at_once, no_effect_here},
};

// An activated item's id goes to the channel its creator named, if any.
void forward_activation(const AppHandle& app, const RunEvent& event) {
  // The handler is given run events of other kinds too, and those are passed over here.
  const auto* menu_event = event.get<run_event::MenuEvent>();
  if (!menu_event) return;
  auto channels = app.try_state<MenuChannels>();
  if (!channels) return;
  // The id is both the lookup key and the whole message. An item without a channel, such as one
  // built from a payload with no handler, is skipped silently.
  if (auto channel = channels->find(menu_event->id)) channel->send_json(menu_event->id);
}

}  // namespace

std::unique_ptr<Plugin> menu_plugin() {
  return command_set("menu", kCommands)
      .setup([](const AppHandle& app, const PluginApi&) -> PluginResult {
        // bind_handler relies on this state, so it has to be managed before the first command that
        // binds a handler.
        app.manage(MenuChannels{});
        return {};
      })
      .on_event(forward_activation)
      .build();
}

}  // namespace corvel
