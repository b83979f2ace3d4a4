#pragma once
// The JSON forms the menu commands read: item kinds, predefined items, icons, item payloads and
// the options of `new`. Pure readers: JSON in, a value or the reason out.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/image/image_resource.h"
#include "engine/ipc/channel.h"
#include "engine/json/json_read.h"
#include "engine/menu/menu.h"
#include "engine/menu/native_icon.h"
#include "engine/resources/resource_table.h"

namespace corvel::menu_payload {

using json_read::Read;
using nlohmann::json;

struct AboutMetadataPayload {
  std::optional<std::string> name, version, short_version;
  std::optional<std::vector<std::string>> authors;
  std::optional<std::string> comments, copyright, license, website, website_label, credits;
  std::optional<JsImage> icon;
};

struct Predefined {
  PredefinedKind kind = PredefinedKind::Separator;
  std::optional<AboutMetadataPayload> about;  // "About" only
};

// A native icon name, else an image.
using Icon = std::variant<NativeIcon, JsImage>;

// An item that already exists in the calling webview's table: [rid, kind].
struct ItemReference {
  ResourceId rid = 0;
  ItemKind kind = ItemKind::MenuItem;
};

struct MenuItemPayload {
  std::optional<JavaScriptChannelId> handler;
  std::optional<std::string> id;
  std::string text;
  std::optional<bool> enabled;
  std::optional<std::string> accelerator;
};

struct CheckMenuItemPayload {
  MenuItemPayload item;
  bool checked = false;
};

struct IconMenuItemPayload {
  MenuItemPayload item;
  Icon icon;
};

struct MenuItemPayloadKind;

struct SubmenuPayload {
  std::optional<std::string> id;
  std::string text;
  std::optional<bool> enabled;
  std::vector<MenuItemPayloadKind> items;
  std::optional<Icon> icon;
};

struct PredefinedMenuItemPayload {
  Predefined item;
  std::optional<std::string> text;
};

struct MenuItemPayloadKind {
  std::variant<ItemReference, PredefinedMenuItemPayload, CheckMenuItemPayload, IconMenuItemPayload, SubmenuPayload,
               MenuItemPayload>
      value;
};

struct NewOptions {
  std::optional<std::string> id, text;
  std::optional<bool> enabled, checked;
  std::optional<std::string> accelerator;
  std::optional<Predefined> item;
  std::optional<Icon> icon;
  std::optional<std::vector<MenuItemPayloadKind>> items;
};

Read<ItemKind> read_item_kind(const json& value);
Read<Predefined> read_predefined(const json& value);
Read<Icon> read_icon(const json& value);
Read<ItemReference> read_item_reference(const json& value);
// The variants are tried in this order: reference, predefined, check, icon, submenu, normal item.
Read<MenuItemPayloadKind> read_item_payload(const json& value);
Read<std::vector<MenuItemPayloadKind>> read_item_payloads(const json& value);
Read<NewOptions> read_new_options(const json& value);

}  // namespace corvel::menu_payload
