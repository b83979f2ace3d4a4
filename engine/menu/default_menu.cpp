/*
 * Builds the menu an application gets by default, including the About data taken from package
 * information and bundle configuration. Helpers make the predefined items and wrap them in
 * submenus, and default_menu assembles the result. Each step returns its error at once, so a
 * caller receives either the whole menu or a failure. Creating and appending go through the main
 * thread, so a call from another thread blocks for each of them.
 */
#include "engine/app_manager.h"

#include <algorithm>

#include "engine/config/config.h"
#include "engine/config/package_info.h"
#include "engine/menu/menu.h"
#include "runtime/desktop/engine_texts.h"

namespace corvel {
namespace {

// The authors the build passes, separated by commas, then the bundle's publisher if it is not one
// of them.
std::optional<std::vector<std::string>> about_authors(const PackageInfo& package, const BundleConfig& bundle) {
  // For example, "Red, Blue," gives Red and Blue: pieces are trimmed and the empty one after the
  // last comma is dropped. A publisher "Blue" is then not added again, but "blue" would be, since
  // the comparison is exact.
  std::vector<std::string> authors;
  gchar** parts = g_strsplit(package.authors.c_str(), ",", -1);
  for (gchar** part = parts; *part; ++part) {
    // g_strstrip trims inside the split array and returns a pointer into it; the string copies the
    // text, so the array can be freed after the loop.
    std::string author = g_strstrip(*part);
    if (!author.empty()) authors.push_back(std::move(author));
  }
  g_strfreev(parts);
  if (bundle.publisher && std::find(authors.begin(), authors.end(), *bundle.publisher) == authors.end()) {
    authors.push_back(*bundle.publisher);
  }
  // No authors is reported as an absent value, not as an empty list.
  if (authors.empty()) return std::nullopt;
  return authors;
}

// An empty description leaves the comments unset rather than passing on an empty text.
AboutMetadata about_metadata(const AppHandle& app) {
  AboutMetadata about;
  const PackageInfo& package = app.package_info();
  about.name = package.name;
  about.version = package.version.to_string();
  if (!package.description.empty()) about.comments = package.description;
  const BundleConfig& bundle = app.config().bundle;
  about.copyright = bundle.copyright;
  about.authors = about_authors(package, bundle);
  return about;
}

// Makes an enabled submenu without an icon and appends the items in the given order. The first
// refusal ends it, and the partly filled submenu is dropped with its handle.
EngineResult<Submenu> submenu_of(const AppHandle& app, std::optional<MenuId> id, std::string text,
                                 const std::vector<MenuItemKind>& items) {
  auto submenu = Submenu::create(app, std::move(id), std::move(text), true);
  if (!submenu) return fail(std::move(submenu).error());
  for (const MenuItemKind& item : items) {
    if (auto added = submenu->append(item); !added) return fail(std::move(added).error());
  }
  return submenu;
}

// Keeps the order of the kinds. No text is passed, so each item gets the toolkit's standard one.
EngineResult<std::vector<MenuItemKind>> predefined_items(const AppHandle& app, std::initializer_list<PredefinedKind> kinds) {
  std::vector<MenuItemKind> items;
  for (PredefinedKind kind : kinds) {
    auto item = PredefinedMenuItem::create(app, kind);
    if (!item) return fail(std::move(item).error());
    items.emplace_back(std::move(item).value());
  }
  return items;
}

}  // namespace

// There is no File or View menu on this desktop: Edit, Window and Help, in the user's language
// (the engine's catalogue, bound by the runtime).
EngineResult<Menu> Menu::default_menu(const AppHandle& app) {
  using K = PredefinedKind;
  AboutMetadata about = about_metadata(app);
  auto window_items = predefined_items(app, {K::Minimize, K::Maximize, K::CloseWindow});
  if (!window_items) return fail(std::move(window_items).error());
  // Window and Help carry fixed ids, so other code can find them with get; Edit passes none and
  // receives a generated id.
  auto window_menu = submenu_of(app, "__corvel_window_menu__", engine_text("_Window"), *window_items);
  if (!window_menu) return fail(std::move(window_menu).error());

  auto about_item = PredefinedMenuItem::create(app, K::About, std::nullopt, std::move(about));
  if (!about_item) return fail(std::move(about_item).error());
  auto help_menu = submenu_of(app, "__corvel_help_menu__", engine_text("_Help"), {*about_item});
  if (!help_menu) return fail(std::move(help_menu).error());

  auto edit_items =
      predefined_items(app, {K::Undo, K::Redo, K::Separator, K::Cut, K::Copy, K::Paste, K::SelectAll});
  if (!edit_items) return fail(std::move(edit_items).error());
  auto edit_menu = submenu_of(app, std::nullopt, engine_text("_Edit"), *edit_items);
  if (!edit_menu) return fail(std::move(edit_menu).error());

  // The submenus are built as Window, Help, Edit, but the order in the bar comes from the loop
  // below: Edit, Window, Help. The list copies handles, which still refer to the same submenus.
  auto menu = Menu::create(app);
  if (!menu) return fail(std::move(menu).error());
  for (const Submenu& submenu : {*edit_menu, *window_menu, *help_menu}) {
    if (auto added = menu->append(submenu); !added) return fail(std::move(added).error());
  }
  return menu;
}

}  // namespace corvel
