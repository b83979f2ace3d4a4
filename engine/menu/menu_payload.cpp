/*
 * Turns JSON arguments for menu commands into typed payloads, or into an error text saying what
 * did not fit. Small readers handle one shape each; the member helpers and TRY_READ chain them, so
 * the first failure ends the enclosing reader. Where several shapes are allowed, the readers are
 * tried in a fixed order and the first success wins. Submenus contain item payloads, so reading
 * recurses through read_item_payloads.
 */
#include "engine/menu/menu_payload.h"

#include <array>
#include <string_view>

namespace corvel::menu_payload {
namespace {

using namespace json_read;

// The order must match the ItemKind enumerators, because read_item_kind casts the index to the
// enum.
constexpr std::array<std::string_view, 6> kItemKinds = {"Menu", "MenuItem", "Predefined", "Submenu", "Check", "Icon"};
// The order must match PredefinedKind, because read_predefined casts the index: "Copy" at index 1
// becomes PredefinedKind(1).
constexpr std::array<std::string_view, 18> kPredefined = {
    "Separator", "Copy", "Cut", "Paste", "SelectAll", "Undo", "Redo", "Minimize", "Maximize",
    "Fullscreen", "Hide", "HideOthers", "ShowAll", "CloseWindow", "Quit", "About", "Services", "BringAllToFront"};
// Index of "About" in kPredefined, counted from zero; it must move with that entry if the list
// changes.
constexpr size_t kAboutCode = 15;

// A member that may be missing or null.
template <class T>
Read<std::optional<T>> optional_member(const json& object, const char* key, Read<T> (*reader)(const json&)) {
  auto found = object.find(key);
  // A missing member and an explicit null both give an empty optional, but a present value of the
  // wrong type is still an error.
  if (found == object.end() || found->is_null()) return std::optional<T>();
  auto value = reader(*found);
  if (!value) return fail(std::move(value).error());
  return std::optional<T>(std::move(value).value());
}

template <class T>
Read<T> required_member(const json& object, const char* key, Read<T> (*reader)(const json&)) {
  auto found = object.find(key);
  // Only absence is reported as a missing field; a null goes to the reader, which decides whether
  // to accept it.
  if (found == object.end()) return fail(missing_field(key));
  return reader(*found);
}

// Binds a read value or returns its reason.
#define PAYLOAD_CONCAT_INNER(a, b) a##b
// The extra macro level expands __LINE__ before the tokens are pasted. Pasting directly would give
// each temporary the same name, and two reads in one scope would clash.
#define PAYLOAD_CONCAT(a, b) PAYLOAD_CONCAT_INNER(a, b)
// Expands to several statements without a block, so that a variable declared through decl stays
// visible afterwards. It therefore cannot be the body of an unbraced if, and two uses in one scope
// must stand on separate lines.
#define TRY_READ_IMPL(decl, expr, tmp)                  \
  auto tmp = (expr);                                    \
  if (!tmp) return fail(std::move(tmp).error());        \
  decl = std::move(tmp).value()
#define TRY_READ(decl, expr) TRY_READ_IMPL(decl, expr, PAYLOAD_CONCAT(read_, __LINE__))

// One element that is not a string fails the whole list; an empty array gives an empty list.
Read<std::vector<std::string>> read_strings(const json& value) {
  if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
  std::vector<std::string> out;
  for (const json& element : value) {
    TRY_READ(std::string text, read_string(element));
    out.push_back(std::move(text));
  }
  return out;
}

// Gives the static reader the plain function signature that optional_member expects.
Read<JsImage> read_image(const json& value) { return JsImage::read(value); }

Read<JavaScriptChannelId> read_handler(const json& value) { return JavaScriptChannelId::from_json(value); }

// Each member is optional, so an empty object is accepted and leaves the metadata blank.
Read<AboutMetadataPayload> read_about(const json& value) {
  if (!value.is_object()) return fail(invalid_type(value, "struct AboutMetadata"));
  AboutMetadataPayload about;
  TRY_READ(about.name, optional_member(value, "name", read_string));
  TRY_READ(about.version, optional_member(value, "version", read_string));
  TRY_READ(about.short_version, optional_member(value, "shortVersion", read_string));
  TRY_READ(about.authors, optional_member(value, "authors", read_strings));
  TRY_READ(about.comments, optional_member(value, "comments", read_string));
  TRY_READ(about.copyright, optional_member(value, "copyright", read_string));
  TRY_READ(about.license, optional_member(value, "license", read_string));
  TRY_READ(about.website, optional_member(value, "website", read_string));
  TRY_READ(about.website_label, optional_member(value, "websiteLabel", read_string));
  TRY_READ(about.credits, optional_member(value, "credits", read_string));
  TRY_READ(about.icon, optional_member(value, "icon", read_image));
  return about;
}

// Only the text is required, and members it does not know are ignored. That lets the check and
// icon readers run it on their own objects first and then read their extra member.
Read<MenuItemPayload> read_normal(const json& value) {
  if (!value.is_object()) return fail(invalid_type(value, "struct MenuItemPayload"));
  MenuItemPayload item;
  TRY_READ(item.handler, optional_member(value, "handler", read_handler));
  TRY_READ(item.id, optional_member(value, "id", read_string));
  TRY_READ(item.text, required_member(value, "text", read_string));
  TRY_READ(item.enabled, optional_member(value, "enabled", read_bool));
  TRY_READ(item.accelerator, optional_member(value, "accelerator", read_string));
  return item;
}

Read<CheckMenuItemPayload> read_check(const json& value) {
  TRY_READ(MenuItemPayload item, read_normal(value));
  TRY_READ(bool checked, required_member(value, "checked", read_bool));
  return CheckMenuItemPayload{std::move(item), checked};
}

Read<IconMenuItemPayload> read_icon_item(const json& value) {
  TRY_READ(MenuItemPayload item, read_normal(value));
  TRY_READ(Icon icon, required_member(value, "icon", read_icon));
  return IconMenuItemPayload{std::move(item), std::move(icon)};
}

Read<SubmenuPayload> read_submenu(const json& value) {
  if (!value.is_object()) return fail(invalid_type(value, "struct SubmenuPayload"));
  SubmenuPayload submenu;
  TRY_READ(submenu.id, optional_member(value, "id", read_string));
  TRY_READ(submenu.text, required_member(value, "text", read_string));
  TRY_READ(submenu.enabled, optional_member(value, "enabled", read_bool));
  // Recurses into the children, so submenus can nest; an empty array is accepted, a missing one is
  // not.
  TRY_READ(submenu.items, required_member(value, "items", read_item_payloads));
  TRY_READ(submenu.icon, optional_member(value, "icon", read_icon));
  return submenu;
}

Read<PredefinedMenuItemPayload> read_predefined_item(const json& value) {
  if (!value.is_object()) return fail(invalid_type(value, "struct PredefinedMenuItemPayload"));
  PredefinedMenuItemPayload item;
  TRY_READ(item.item, required_member(value, "item", read_predefined));
  TRY_READ(item.text, optional_member(value, "text", read_string));
  return item;
}


}  // namespace

Read<ItemKind> read_item_kind(const json& value) {
  if (!value.is_string()) return fail(invalid_type(value, "variant identifier"));
  const auto& name = value.get_ref<const std::string&>();
  for (size_t i = 0; i < kItemKinds.size(); ++i) {
    // Names match exactly, including case: "Check" is found at index 4 and becomes
    // ItemKind::Check.
    if (kItemKinds[i] == name) return ItemKind(i);
  }
  return fail(unknown_variant(name, kItemKinds));
}

// Accepts two forms: a plain string for kinds without data, and an object with the single key
// "About" for the kind that carries metadata.
Read<Predefined> read_predefined(const json& value) {
  if (value.is_string()) {
    const auto& name = value.get_ref<const std::string&>();
    for (size_t i = 0; i < kPredefined.size(); ++i) {
      if (kPredefined[i] != name) continue;
      // The bare string "About" is refused because that kind must be written as an object, for
      // example {"About": null}.
      if (i == kAboutCode) return fail(std::string("invalid type: unit variant, expected newtype variant"));
      return Predefined{PredefinedKind(i), std::nullopt};
    }
    return fail(unknown_variant(name, kPredefined));
  }
  if (value.is_object() && value.size() == 1) {
    const std::string& name = value.begin().key();
    if (name != "About") {
      // A known name used as a key gets a different error from an unknown one, since only its form
      // is wrong.
      for (std::string_view known : kPredefined) {
        if (known == name) return fail(std::string("invalid type: map, expected unit variant"));
      }
      return fail(unknown_variant(name, kPredefined));
    }
    Predefined about{PredefinedKind::About, std::nullopt};
    // Null selects the About item without any metadata.
    if (value.begin()->is_null()) return about;
    TRY_READ(about.about, read_about(*value.begin()));
    return about;
  }
  return fail(invalid_type(value, "enum Predefined"));
}

Read<Icon> read_icon(const json& value) {
  if (value.is_string()) {
    // A string that names no native icon is not yet an error; it falls through to the image
    // reader.
    if (auto named = native_icon_from_name(value.get_ref<const std::string&>())) return Icon(*named);
  }
  if (auto image = JsImage::read(value)) return Icon(std::move(image).value());
  return fail(std::string("data did not match any variant of untagged enum Icon"));
}

Read<ItemReference> read_item_reference(const json& value) {
  // Expects a pair of resource id and kind name: [7, "Check"] gives rid 7 and ItemKind::Check.
  if (!value.is_array()) return fail(invalid_type(value, "a tuple of 2 elements"));
  if (value.size() != 2) return fail(invalid_value(value, "a tuple of size 2"));
  TRY_READ(uint32_t rid, read_u32(value[0]));
  TRY_READ(ItemKind kind, read_item_kind(value[1]));
  return ItemReference{rid, kind};
}

Read<MenuItemPayloadKind> read_item_payload(const json& value) {
  // The order decides between overlapping shapes. {"text": "A", "checked": true} fails as a
  // reference and as a predefined item, then matches as a check item. The normal reader comes last
  // because it needs only a text and would otherwise accept that object and drop its check state.
  if (auto item = read_item_reference(value)) return MenuItemPayloadKind{*item};
  if (auto item = read_predefined_item(value)) return MenuItemPayloadKind{std::move(item).value()};
  if (auto item = read_check(value)) return MenuItemPayloadKind{std::move(item).value()};
  if (auto item = read_icon_item(value)) return MenuItemPayloadKind{std::move(item).value()};
  if (auto item = read_submenu(value)) return MenuItemPayloadKind{std::move(item).value()};
  if (auto item = read_normal(value)) return MenuItemPayloadKind{std::move(item).value()};
  // The reasons of the separate attempts are discarded, so the caller learns only that no shape
  // matched.
  return fail(std::string("data did not match any variant of untagged enum MenuItemPayloadKind"));
}

Read<std::vector<MenuItemPayloadKind>> read_item_payloads(const json& value) {
  if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
  std::vector<MenuItemPayloadKind> out;
  for (const json& element : value) {
    // The first element that fits no shape fails the whole list, so no partial list is returned.
    TRY_READ(MenuItemPayloadKind item, read_item_payload(element));
    out.push_back(std::move(item));
  }
  return out;
}

// One shape serves several item kinds, so each member is optional and an empty object passes; this
// reader does not check which members a given kind needs.
Read<NewOptions> read_new_options(const json& value) {
  if (!value.is_object()) return fail(invalid_type(value, "struct NewOptions"));
  NewOptions options;
  TRY_READ(options.id, optional_member(value, "id", read_string));
  TRY_READ(options.text, optional_member(value, "text", read_string));
  TRY_READ(options.enabled, optional_member(value, "enabled", read_bool));
  TRY_READ(options.checked, optional_member(value, "checked", read_bool));
  TRY_READ(options.accelerator, optional_member(value, "accelerator", read_string));
  TRY_READ(options.item, optional_member(value, "item", read_predefined));
  TRY_READ(options.icon, optional_member(value, "icon", read_icon));
  TRY_READ(options.items, optional_member(value, "items", read_item_payloads));
  return options;
}

}  // namespace corvel::menu_payload
