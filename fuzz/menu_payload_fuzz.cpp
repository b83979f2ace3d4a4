// The menu commands' payloads as a page sends them: item kinds, predefined items with their About
// metadata, icons, item payloads (nested submenus included), item references and the options of
// `new`, with every image among them turned into pixels and checked as a menu icon would be.
#include "engine/menu/menu_payload.h"
#include "fuzz/fuzz_json.h"

namespace {

using namespace corvel::menu_payload;

void check_image(const corvel::JsImage& image) {
  corvel::ResourceTable table;
  auto pixels = image.into_img(table);
  if (pixels) (void)corvel::check_icon_size(*pixels);
}

void check_icon(const Icon& icon) {
  if (const auto* image = std::get_if<corvel::JsImage>(&icon)) check_image(*image);
}

void check_predefined(const Predefined& item) {
  if (item.about && item.about->icon) check_image(*item.about->icon);
}

// Walks nested submenus with a list of its own, as deep as the page nested them.
void check_items(const std::vector<MenuItemPayloadKind>& items) {
  std::vector<const std::vector<MenuItemPayloadKind>*> pending{&items};
  while (!pending.empty()) {
    const auto* list = pending.back();
    pending.pop_back();
    for (const MenuItemPayloadKind& item : *list) {
      if (const auto* icon = std::get_if<IconMenuItemPayload>(&item.value)) check_icon(icon->icon);
      if (const auto* predefined = std::get_if<PredefinedMenuItemPayload>(&item.value)) check_predefined(predefined->item);
      if (const auto* submenu = std::get_if<SubmenuPayload>(&item.value)) {
        if (submenu->icon) check_icon(*submenu->icon);
        pending.push_back(&submenu->items);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto value = corvel_fuzz::page_json(data, size);
  if (!value) return 0;
  (void)read_item_kind(*value);
  (void)read_item_reference(*value);
  if (auto predefined = read_predefined(*value)) check_predefined(*predefined);
  if (auto icon = read_icon(*value)) check_icon(*icon);
  if (auto item = read_item_payload(*value)) check_items({*item});
  if (auto items = read_item_payloads(*value)) check_items(*items);
  if (auto options = read_new_options(*value)) {
    if (options->item) check_predefined(*options->item);
    if (options->icon) check_icon(*options->icon);
    if (options->items) check_items(*options->items);
  }
  return 0;
}
