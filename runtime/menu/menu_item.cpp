/*
 * Keeps each menu record in step with the GTK widgets that show it. A record tracks its own
 * widgets, one per place it appears, and the shells (bars, submenus, the context menu) that show
 * its children; setters update the options and then walk the widgets, while insert and remove walk
 * the shells. Destroy handlers take dead widgets and shells out of those lists. Containers own
 * their children through shared pointers, and children point back at their parents without owning
 * them, which insert uses to refuse cycles and excessive depth. Activations end in one
 * process-wide handler that receives the item's id.
 */
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "runtime/menu/menu.h"
#include "runtime/log.h"
#include "runtime/menu/menu_predefined.h"

namespace corvel {
namespace {

// Keys for data attached to the GTK objects themselves. State that differs from place to place,
// such as being in a bar or having an accelerator group, lives there because one record serves
// many widgets.
constexpr char kIdKey[] = "corvel-menu-id";
constexpr char kLabelKey[] = "corvel-menu-label";
constexpr char kIconKey[] = "corvel-menu-icon";
constexpr char kAccelLabelKey[] = "corvel-menu-accel-label";
constexpr char kInBarKey[] = "corvel-menu-in-bar";
constexpr char kAccelGroupKey[] = "corvel-menu-accel-group";
constexpr char kBarBoxKey[] = "corvel-menu-bar-box";
constexpr char kBarWindowKey[] = "corvel-menu-bar-window";
constexpr char kGutterIconKey[] = "corvel-menu-gutter-icon";
constexpr char kGutterIconNameKey[] = "corvel-menu-gutter-icon-name";
constexpr int kIconSize = 16;
constexpr int kGutterSpacing = 6;
constexpr const char* kLogTarget = "corvel_runtime_webkit";

// A menu lines up its items' texts behind the widest toggle area of its items (where check marks
// go). An item's icon asks for room there and is drawn in it, so icon items and plain items share
// one text column, as GNOME's menus draw them. A menu bar has no such area: its items keep the
// icon beside their text.
bool has_gutter_icon(GtkWidget* item) {
  return g_object_get_data(G_OBJECT(item), kGutterIconKey) || g_object_get_data(G_OBJECT(item), kGutterIconNameKey);
}

void request_gutter(GtkMenuItem* item, gint* requisition, gpointer) {
  // Only ever raises the request, so a check item keeps the room for its mark: with an icon, 0
  // becomes 16 + 6 = 22, while 28 stays 28.
  if (has_gutter_icon(GTK_WIDGET(item))) *requisition = std::max(*requisition, kIconSize + kGutterSpacing);
}

// A new reference, or null. Symbolic theme icons take the colour of the item's text in its state.
GdkPixbuf* gutter_pixbuf(GtkWidget* item) {
  // Pixels are returned with an extra reference so that the caller can unref the result in the
  // same way as a freshly loaded theme icon.
  if (auto* pixbuf = static_cast<GdkPixbuf*>(g_object_get_data(G_OBJECT(item), kGutterIconKey))) {
    return GDK_PIXBUF(g_object_ref(pixbuf));
  }
  auto* name = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kGutterIconNameKey));
  if (!name) return nullptr;
  GtkIconInfo* info =
      gtk_icon_theme_lookup_icon(gtk_icon_theme_get_default(), name, kIconSize, GTK_ICON_LOOKUP_FORCE_SIZE);
  if (!info) return nullptr;
  GdkPixbuf* pixbuf = gtk_icon_info_load_symbolic_for_context(info, gtk_widget_get_style_context(item), nullptr, nullptr);
  g_object_unref(info);
  return pixbuf;
}

gboolean draw_gutter_icon(GtkWidget* item, cairo_t* cr, gpointer) {
  // Items of a menu bar have no toggle area to draw into. Returning FALSE lets the remaining draw
  // handling go on.
  if (!GTK_IS_MENU(gtk_widget_get_parent(item))) return FALSE;
  GdkPixbuf* pixbuf = gutter_pixbuf(item);
  if (!pixbuf) return FALSE;
  GtkStyleContext* style = gtk_widget_get_style_context(item);
  GtkBorder padding{};
  gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
  // Where GTK puts the toggle area: inside the border and the padding, on the text's side.
  int x = int(gtk_container_get_border_width(GTK_CONTAINER(item))) + padding.left;
  // Mirrors the offset for right-to-left text: in an item 200 wide with x = 6, the icon starts at
  // 200 - 6 - 16 = 178.
  if (gtk_widget_get_direction(item) == GTK_TEXT_DIR_RTL) x = gtk_widget_get_allocated_width(item) - x - kIconSize;
  const int y = (gtk_widget_get_allocated_height(item) - gdk_pixbuf_get_height(pixbuf)) / 2;
  gtk_render_icon(style, cr, pixbuf, x, y);
  g_object_unref(pixbuf);
  return FALSE;
}

// A function-local static, so the handler exists whenever it is first asked for, whatever the
// order of static initialisation. It stays empty until one is installed, which callers have to
// check.
std::function<void(const std::string&)>& activation_handler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

std::function<void()>& quit_handler() {
  static std::function<void()> handler;
  return handler;
}

GtkAccelGroup* accel_group_of(gpointer object) {
  return static_cast<GtkAccelGroup*>(g_object_get_data(G_OBJECT(object), kAccelGroupKey));
}

void keep_accel_group(gpointer object, GtkAccelGroup* group) {
  // The object holds its own reference and drops it when it is finalised. Without a group no key
  // is set, and accel_group_of then returns null.
  if (group) g_object_set_data_full(G_OBJECT(object), kAccelGroupKey, g_object_ref(group), g_object_unref);
}

MenuResult<std::pair<unsigned, unsigned>> parse_accelerator(const std::string& text) {
  guint key = 0;
  GdkModifierType mods = GdkModifierType(0);
  gtk_accelerator_parse(text.c_str(), &key, &mods);
  // GTK reports a failed parse only through a zero key, so an empty string is refused here too;
  // "no accelerator" has to be an absent optional.
  if (key == 0) {
    return fail("invalid accelerator \"" + text + "\": GTK accelerators look like \"<Primary>q\" or \"<Shift>F1\"");
  }
  return std::pair<unsigned, unsigned>(key, unsigned(mods));
}

// Releasing a child may release its own children: those wait in the list of the outermost
// release, so a deep menu goes in a loop rather than in destructors nested as deep as the menu.
void release_children(std::vector<std::shared_ptr<NativeMenuItem>> children) {
  // Non-null while a release is running on this thread. With A holding B and B holding C,
  // releasing A's children starts the loop with B; B's destructor only adds C to the list and
  // returns, and the loop then releases C.
  static thread_local std::vector<std::shared_ptr<NativeMenuItem>>* pending = nullptr;
  if (pending) {
    for (auto& child : children) pending->push_back(std::move(child));
    return;
  }
  std::vector<std::shared_ptr<NativeMenuItem>> list = std::move(children);
  pending = &list;
  while (!list.empty()) {
    // Moved out and popped before the reset, because the destructor it runs may append to this
    // same list and reallocate it.
    std::shared_ptr<NativeMenuItem> last = std::move(list.back());
    list.pop_back();
    last.reset();
  }
  pending = nullptr;
}

void erase_one(std::vector<NativeMenuItem*>& items, NativeMenuItem* item) {
  // Removes a single entry: a child placed twice in one container has two parent entries, and
  // taking out one place must leave the other.
  auto found = std::find(items.begin(), items.end(), item);
  if (found != items.end()) items.erase(found);
}

bool is_separator(const NativeMenuOptions& options) {
  return options.kind == NativeMenuKind::Predefined && options.predefined == PredefinedKind::Separator;
}

}  // namespace

std::string generate_menu_id() {
  static std::atomic<uint64_t> next{1000};
  return std::to_string(next++);
}

void set_menu_activation_handler(std::function<void(const std::string&)> handler) {
  activation_handler() = std::move(handler);
}

void set_menu_quit_handler(std::function<void()> handler) { quit_handler() = std::move(handler); }

NativeMenuItem::NativeMenuItem(NativeMenuOptions options) : options_(std::move(options)), created_on_(std::this_thread::get_id()) {}

// Only the record is made here; widgets appear when it is placed in a shell. A predefined item
// without an accelerator gets its standard one first, so that both go through the same parsing.
MenuResult<std::shared_ptr<NativeMenuItem>> NativeMenuItem::create(NativeMenuOptions options) {
  if (options.kind == NativeMenuKind::Predefined && !options.accelerator) options.accelerator = standard_accelerator(options.predefined);
  std::shared_ptr<NativeMenuItem> item(new NativeMenuItem(std::move(options)));
  if (item->options_.accelerator) {
    auto parsed = parse_accelerator(*item->options_.accelerator);
    if (!parsed) return fail(std::move(parsed).error());
    item->accel_key_ = parsed->first;
    item->accel_mods_ = parsed->second;
  }
  return item;
}

NativeMenuItem::~NativeMenuItem() {
  if (std::this_thread::get_id() != created_on_) {
    log::error(kLogTarget, "native menu " + options_.id + " released off the main thread");
  }
  // The widgets themselves are not destroyed here: they belong to the shells they sit in.
  log::debug(kLogTarget, "released native menu " + options_.id);
  // Nothing may call back into a record that is gone; shells it owns go with it.
  for (void* widget : widgets_) g_signal_handlers_disconnect_by_data(widget, this);
  std::vector<void*> owned;
  for (void* shell : shells_) {
    g_signal_handlers_disconnect_by_data(shell, this);
    // Only bars carry this key. Submenu shells go with the menu item widget that owns them, and
    // the context menu is handled separately below.
    if (g_object_get_data(G_OBJECT(shell), kBarBoxKey)) owned.push_back(shell);
  }
  // Bars must go while children_ still holds the children, since destroying a bar destroys their
  // widgets, whose destroy handlers reach into the child records. The accelerator group is taken
  // off the window first because it is looked up through the bar.
  for (void* bar : owned) {
    auto* window = static_cast<GtkWindow*>(g_object_get_data(G_OBJECT(bar), kBarWindowKey));
    if (window) gtk_window_remove_accel_group(window, accel_group_of(bar));
    gtk_widget_destroy(GTK_WIDGET(bar));
  }
  if (popup_menu_) {
    gtk_widget_destroy(GTK_WIDGET(popup_menu_));
    // Dropped by hand, as on_shell_destroyed, which would otherwise do it, was disconnected above.
    g_object_unref(popup_menu_);
  }
  // A child may live on through another container or an outside reference, so it must not keep a
  // pointer to this record.
  for (auto& child : children_) erase_one(child->parents_, this);
  release_children(std::move(children_));
}

// ---- widgets

void NativeMenuItem::on_activated(void* widget, void* data) {
  auto* self = static_cast<NativeMenuItem*>(data);
  // Copied first because running the predefined action may release this record; after that call
  // only the copy is used.
  std::string id = self->options_.id;
  if (self->kind() == NativeMenuKind::Check) {
    // GTK has already toggled the widget that was clicked. Its state is taken over into the record
    // and passed to the item's other widgets.
    bool active = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget));
    self->set_checked(active);
  }
  if (self->kind() == NativeMenuKind::Predefined) {
    run_predefined(self->options_.predefined, GTK_WIDGET(widget), self->options_.about, quit_handler());
  }
  if (activation_handler()) activation_handler()(id);
}

void NativeMenuItem::on_widget_destroyed(void* widget, void* data) {
  auto& widgets = static_cast<NativeMenuItem*>(data)->widgets_;
  widgets.erase(std::remove(widgets.begin(), widgets.end(), widget), widgets.end());
}

void NativeMenuItem::on_shell_destroyed(void* shell, void* data) {
  auto* self = static_cast<NativeMenuItem*>(data);
  self->shells_.erase(std::remove(self->shells_.begin(), self->shells_.end(), shell), self->shells_.end());
  // Gives up our reference when GTK destroys the context menu, and the null pointer makes the next
  // popup build a new one.
  if (shell == self->popup_menu_) {
    self->popup_menu_ = nullptr;
    g_object_unref(shell);
  }
}

// Makes one widget for one place and registers it, but leaves a submenu empty: fill_shell or
// place_in adds the children. A separator gets none of the label, icon or accelerator data, and
// the apply functions do nothing on finding them absent.
void* NativeMenuItem::build_widget(void* accel_group) {
  GtkWidget* widget = nullptr;
  if (is_separator(options_)) {
    widget = gtk_separator_menu_item_new();
  } else {
    widget = kind() == NativeMenuKind::Check ? gtk_check_menu_item_new() : gtk_menu_item_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* icon = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    // apply_icon decides whether this slot is visible, and apply_accelerator does so for the
    // accelerator label, so a gtk_widget_show_all further up must pass both by.
    gtk_widget_set_no_show_all(icon, TRUE);
    GtkWidget* label = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_widget_set_halign(label, GTK_ALIGN_START);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), widget);
    // GTK reserves room for an accelerator only when the item's own child is an accelerator label;
    // this item's child is a box (icon, text), so the accelerator is a label of its own.
    GtkWidget* accel = gtk_label_new("");
    gtk_style_context_add_class(gtk_widget_get_style_context(accel), "dim-label");
    gtk_widget_set_no_show_all(accel, TRUE);
    gtk_widget_set_margin_start(accel, 24);
    gtk_box_pack_start(GTK_BOX(box), icon, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(box), accel, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(widget), box);
    g_object_set_data(G_OBJECT(widget), kAccelLabelKey, accel);
    g_object_set_data(G_OBJECT(widget), kLabelKey, label);
    g_object_set_data(G_OBJECT(widget), kIconKey, icon);
    g_signal_connect(widget, "toggle-size-request", G_CALLBACK(request_gutter), nullptr);
    // Connected after the default drawing, so that the item's background does not cover the icon.
    g_signal_connect_after(widget, "draw", G_CALLBACK(draw_gutter_icon), nullptr);
    // Has to come before apply_accelerator, which finds the group through the widget. The zero key
    // passed there means that no earlier accelerator needs removing.
    keep_accel_group(widget, static_cast<GtkAccelGroup*>(accel_group));
    apply_text(widget);
    apply_icon(widget);
    apply_accelerator(widget, 0, 0);
    gtk_widget_set_sensitive(widget, options_.enabled);
    // Set before the activate handler is connected: changing the state activates a check item, and
    // building a menu would otherwise be reported as a click.
    if (kind() == NativeMenuKind::Check) gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), options_.checked);
    if (kind() == NativeMenuKind::Submenu) {
      GtkWidget* submenu = gtk_menu_new();
      // Passing the group on lets the keys of nested items work from the window as well, however
      // deep they sit.
      if (accel_group) gtk_menu_set_accel_group(GTK_MENU(submenu), static_cast<GtkAccelGroup*>(accel_group));
      keep_accel_group(submenu, static_cast<GtkAccelGroup*>(accel_group));
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
      // The submenu is a shell of this record, so later inserts and removals reach it. The
      // submenu's own item gets no activate handler, and opening it reports no id.
      add_shell(submenu);
    } else {
      g_signal_connect(widget, "activate", G_CALLBACK(on_activated), this);
    }
  }
  g_object_set_data_full(G_OBJECT(widget), kIdKey, g_strdup(options_.id.c_str()), g_free);
  g_signal_connect(widget, "destroy", G_CALLBACK(on_widget_destroyed), this);
  widgets_.push_back(widget);
  // Only this item's own parts: showing all of it would walk its whole submenu every time.
  gtk_widget_show(widget);
  if (GtkWidget* label = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(widget), kLabelKey))) {
    gtk_widget_show(gtk_widget_get_parent(label));
    gtk_widget_show(label);
  }
  return widget;
}

void* NativeMenuItem::build_widget_in(void* shell) {
  auto* widget = static_cast<GtkWidget*>(build_widget(accel_group_of(shell)));
  // A menu bar shows only the texts of its items; their keys still work.
  if (GTK_IS_MENU_BAR(shell)) {
    // build_widget has already placed the icon as for a menu, before this mark existed. With the
    // mark set, the second apply_icon moves it from the toggle area to the slot beside the text.
    g_object_set_data(G_OBJECT(widget), kInBarKey, GINT_TO_POINTER(1));
    if (auto* accel = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(widget), kAccelLabelKey))) {
      gtk_widget_hide(accel);
    }
    apply_icon(widget);
  }
  return widget;
}

void NativeMenuItem::add_shell(void* shell) {
  shells_.push_back(shell);
  g_signal_connect(shell, "destroy", G_CALLBACK(on_shell_destroyed), this);
}

// Inserts first and then fills the new item's submenu, if it has one; fill_shell expects that
// submenu to be empty, as build_widget leaves it.
void NativeMenuItem::place_in(void* shell, int position) {
  auto* widget = GTK_WIDGET(build_widget_in(shell));
  gtk_menu_shell_insert(GTK_MENU_SHELL(shell), widget, position);
  if (kind() == NativeMenuKind::Submenu) fill_shell(gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget)));
}

void NativeMenuItem::fill_shell(void* shell) {
  // Pairs of a record and the empty shell to fill with its children. The list replaces recursion,
  // so deep menus do not use up the stack.
  std::vector<std::pair<NativeMenuItem*, void*>> work{{this, shell}};
  while (!work.empty()) {
    auto [item, target] = work.back();
    work.pop_back();
    // Each child goes first, last child first: GTK appends by walking its list to the end.
    for (auto child = item->children_.rbegin(); child != item->children_.rend(); ++child) {
      auto* widget = GTK_WIDGET((*child)->build_widget_in(target));
      // Children A, B, C are prepended as C, B, A and so end up in their own order.
      gtk_menu_shell_prepend(GTK_MENU_SHELL(target), widget);
      if ((*child)->kind() == NativeMenuKind::Submenu) {
        work.emplace_back(child->get(), gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget)));
      }
    }
  }
}

void NativeMenuItem::apply_text(void* widget) const {
  auto* label = static_cast<GtkLabel*>(g_object_get_data(G_OBJECT(widget), kLabelKey));
  if (label) gtk_label_set_text_with_mnemonic(label, text().c_str());
}

void NativeMenuItem::apply_icon(void* widget) const {
  auto* slot = static_cast<GtkContainer*>(g_object_get_data(G_OBJECT(widget), kIconKey));
  if (!slot) return;
  GList* old = gtk_container_get_children(slot);
  for (GList* l = old; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(old);
  // Both forms are cleared first, because the new icon may be of the other kind or absent and the
  // old one would still be drawn.
  g_object_set_data(G_OBJECT(widget), kGutterIconKey, nullptr);
  g_object_set_data(G_OBJECT(widget), kGutterIconNameKey, nullptr);
  GdkPixbuf* pixbuf = nullptr;
  const char* name = nullptr;
  if (options_.icon) {
    if (auto* pixels = std::get_if<Image>(&*options_.icon)) {
      pixbuf = menu_pixbuf(*pixels, kIconSize);
    } else {
      name = std::get<std::string>(*options_.icon).c_str();
    }
  }
  // In a menu the icon goes into the toggle area (see request_gutter); in a bar beside the text.
  GtkWidget* image = nullptr;
  if (g_object_get_data(G_OBJECT(widget), kInBarKey)) {
    if (pixbuf) image = gtk_image_new_from_pixbuf(pixbuf);
    if (name) image = gtk_image_new_from_icon_name(name, GTK_ICON_SIZE_MENU);
  } else if (pixbuf) {
    // The widget takes its own reference, which leaves the unref below to balance the one held
    // here. A theme name is duplicated for the same reason: it points into the options, which
    // set_icon replaces.
    g_object_set_data_full(G_OBJECT(widget), kGutterIconKey, g_object_ref(pixbuf), g_object_unref);
  } else if (name) {
    g_object_set_data_full(G_OBJECT(widget), kGutterIconNameKey, g_strdup(name), g_free);
  }
  if (pixbuf) g_object_unref(pixbuf);
  if (image) {
    gtk_container_add(slot, image);
    gtk_widget_show(image);
  }
  // An empty slot is hidden, otherwise the box's spacing of 6 would still push the text aside. The
  // resize makes GTK ask for the toggle area again.
  gtk_widget_set_visible(GTK_WIDGET(slot), image != nullptr);
  gtk_widget_queue_resize(GTK_WIDGET(widget));
}

void NativeMenuItem::apply_accelerator(void* widget, unsigned old_key, unsigned old_mods) const {
  if (auto* label = static_cast<GtkLabel*>(g_object_get_data(G_OBJECT(widget), kAccelLabelKey))) {
    gchar* text = accel_key_ ? gtk_accelerator_get_label(accel_key_, GdkModifierType(accel_mods_)) : g_strdup("");
    gtk_label_set_text(label, text);
    g_free(text);
    gtk_widget_set_visible(GTK_WIDGET(label), accel_key_ != 0 && !g_object_get_data(G_OBJECT(widget), kInBarKey));
  }
  // Keys work while the item is in a window's menu bar; context menus only show them.
  GtkAccelGroup* group = accel_group_of(widget);
  if (!group) return;
  // The old key comes off before the new one goes on, or both would activate the item. When the
  // accelerator is cleared, accel_key_ is 0 and nothing is added.
  if (old_key) gtk_widget_remove_accelerator(GTK_WIDGET(widget), group, old_key, GdkModifierType(old_mods));
  if (accel_key_) {
    gtk_widget_add_accelerator(GTK_WIDGET(widget), "activate", group, accel_key_, GdkModifierType(accel_mods_),
                               GTK_ACCEL_VISIBLE);
  }
}

// ---- containers

// Both walks go up from `other` (or from this item), through as many containers as hold it,
// never down a page-made depth by recursion.
bool NativeMenuItem::is_or_holds(const NativeMenuItem& other) const {
  // Finding this record among the containers above `other` means that it holds `other`. If A holds
  // B and B holds C, inserting A into C climbs C, B, A and is refused.
  std::vector<const NativeMenuItem*> stack{&other};
  std::unordered_set<const NativeMenuItem*> seen;
  while (!stack.empty()) {
    const NativeMenuItem* at = stack.back();
    stack.pop_back();
    if (at == this) return true;
    // An item may be reached through several containers, or twice through one; each is expanded
    // only once.
    if (!seen.insert(at).second) continue;
    stack.insert(stack.end(), at->parents_.begin(), at->parents_.end());
  }
  return false;
}

size_t NativeMenuItem::submenu_depth(bool down) const {
  auto next = [down](const NativeMenuItem* item) {
    std::vector<const NativeMenuItem*> out;
    if (down) {
      for (auto& child : item->children_) out.push_back(child.get());
    } else {
      out.assign(item->parents_.begin(), item->parents_.end());
    }
    return out;
  };
  // Finished depths, so an item shared by several containers is worked out once instead of once
  // for each path to it.
  std::unordered_map<const NativeMenuItem*, size_t> depth;
  std::vector<std::pair<const NativeMenuItem*, bool>> stack{{this, false}};
  while (!stack.empty()) {
    auto [item, expanded] = stack.back();
    if (depth.count(item)) {
      stack.pop_back();
      continue;
    }
    // First visit: the entry stays on the stack, marked, with its unfinished neighbours above it.
    // By the second visit they are finished. This relies on there being no cycles, which insert
    // guarantees. For a menu holding S1 holding S2, walking up from S2 gives 0, 1 and 2.
    if (!expanded) {
      stack.back().second = true;
      for (const NativeMenuItem* n : next(item)) {
        if (!depth.count(n)) stack.emplace_back(n, false);
      }
      continue;
    }
    stack.pop_back();
    size_t deepest = 0;
    for (const NativeMenuItem* n : next(item)) deepest = std::max(deepest, depth[n]);
    depth[item] = deepest + (item->kind() == NativeMenuKind::Submenu ? 1 : 0);
  }
  return depth[this];
}

// The checks come before the first widget is built, so a refused insert leaves menus and records
// as they were.
MenuResult<void> NativeMenuItem::insert(const std::shared_ptr<NativeMenuItem>& child, size_t position) {
  if (!is_container()) return fail(std::string("only menus and submenus hold items"));
  if (child->kind() == NativeMenuKind::Menu) return fail(std::string("a menu cannot be an item of another menu"));
  if (child->is_or_holds(*this)) {
    return fail(std::string("a submenu cannot be added to itself or to one of its own submenus"));
  }
  // The sum is the longest chain running through the new link: a container 30 submenus deep
  // accepts a child 2 deep (32) but not one 3 deep (33).
  if (submenu_depth(false) + child->submenu_depth(true) > kMaxSubmenuDepth) {
    return fail("submenus nest at most " + std::to_string(kMaxSubmenuDepth) + " levels deep");
  }
  // A position equal to the count is allowed and appends.
  if (position > children_.size()) {
    return fail("position " + std::to_string(position) + " is past the end of a menu with " +
                std::to_string(children_.size()) + " items");
  }
  std::vector<void*> shells = shells_;
  for (void* shell : shells) child->place_in(shell, int(position));
  children_.insert(children_.begin() + std::ptrdiff_t(position), child);
  child->parents_.push_back(this);
  return {};
}

MenuResult<void> NativeMenuItem::remove(size_t position) {
  if (position >= children_.size()) {
    return fail("position " + std::to_string(position) + " is past the end of a menu with " +
                std::to_string(children_.size()) + " items");
  }
  std::vector<void*> shells = shells_;
  for (void* shell : shells) {
    GList* widgets = gtk_container_get_children(GTK_CONTAINER(shell));
    // Relies on each shell holding one widget per child, in the order of children_. Going by
    // position rather than by record removes the right place when the same child appears twice.
    if (GList* nth = g_list_nth(widgets, guint(position))) gtk_widget_destroy(GTK_WIDGET(nth->data));
    g_list_free(widgets);
  }
  // The widgets are gone by now and the parent entry goes next; only then may the child be erased,
  // since that can release the last reference to it.
  erase_one(children_[position]->parents_, this);
  children_.erase(children_.begin() + std::ptrdiff_t(position));
  return {};
}

void NativeMenuItem::attach_bar(void* gtk_window, void* vbox) {
  // Attaching to a box that already shows this menu does nothing, so a window does not get a
  // second bar.
  for (void* shell : shells_) {
    if (g_object_get_data(G_OBJECT(shell), kBarBoxKey) == vbox) return;
  }
  GtkWidget* bar = gtk_menu_bar_new();
  GtkAccelGroup* group = gtk_accel_group_new();
  // The bar keeps a reference, which allows ours to be dropped. The group must be on the bar
  // before fill_shell, because each item takes it from the shell it is built into.
  keep_accel_group(bar, group);
  g_object_unref(group);
  gtk_window_add_accel_group(GTK_WINDOW(gtk_window), group);
  g_object_set_data(G_OBJECT(bar), kBarBoxKey, vbox);
  g_object_set_data(G_OBJECT(bar), kBarWindowKey, gtk_window);
  add_shell(bar);
  fill_shell(bar);
  gtk_box_pack_start(GTK_BOX(vbox), bar, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(vbox), bar, 0);
  gtk_widget_show(bar);
}

void NativeMenuItem::detach_bar(void* vbox) {
  // A copy, because destroying a bar runs on_shell_destroyed, which erases it from shells_ during
  // the loop.
  std::vector<void*> shells = shells_;
  for (void* shell : shells) {
    if (g_object_get_data(G_OBJECT(shell), kBarBoxKey) != vbox) continue;
    auto* window = static_cast<GtkWindow*>(g_object_get_data(G_OBJECT(shell), kBarWindowKey));
    gtk_window_remove_accel_group(window, accel_group_of(shell));
    gtk_widget_destroy(GTK_WIDGET(shell));
  }
}

void NativeMenuItem::popup(void* gtk_window, std::optional<LogicalPosition> at) {
  // Built once and reused: as one of the shells, it follows later inserts and removals. It has no
  // accelerator group, so its items show their keys without registering them.
  if (!popup_menu_) {
    popup_menu_ = g_object_ref_sink(gtk_menu_new());
    add_shell(popup_menu_);
    fill_shell(popup_menu_);
  }
  GtkMenu* menu = GTK_MENU(popup_menu_);
  GtkWidget* window = GTK_WIDGET(gtk_window);
  // A GTK menu is attached to one widget at a time, so it is detached before moving to another
  // window. Our own reference keeps it alive in between.
  if (gtk_menu_get_attach_widget(menu) != window) {
    if (gtk_menu_get_attach_widget(menu)) gtk_menu_detach(menu);
    gtk_menu_attach_to_widget(menu, window, nullptr);
  }
  GdkWindow* gdk = gtk_widget_get_window(window);
  // A window that is not realised yet has no GdkWindow to place the menu against, and nothing is
  // shown.
  if (!gdk) return;
  // Stays at the window's origin if neither a point nor a pointer is found. Fractions of a given
  // point are cut off: 10.9 becomes 10.
  GdkRectangle point{0, 0, 1, 1};
  if (at) {
    point.x = int(at->x);
    point.y = int(at->y);
  } else if (GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window))) {
    // Without an input event to go by, GTK has no pointer to place the menu at: ask the seat.
    if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
      gdk_window_get_device_position(gdk, pointer, &point.x, &point.y, nullptr);
    }
  }
  // GTK takes the device and time of its grab from the event that asked for the menu; a script's
  // call has none, so the menu is shown for a press of the pointer at the current time.
  GdkEvent* trigger = gtk_get_current_event();
  if (!trigger) {
    trigger = gdk_event_new(GDK_BUTTON_PRESS);
    // The event owns this reference and gives it back in gdk_event_free, which also frees the copy
    // that GTK returns when there is a current event.
    trigger->button.window = GDK_WINDOW(g_object_ref(gdk));
    trigger->button.time = GDK_CURRENT_TIME;
    trigger->button.button = GDK_BUTTON_SECONDARY;
    if (GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window))) {
      if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) gdk_event_set_device(trigger, pointer);
    }
  }
  gtk_menu_popup_at_rect(menu, gdk, &point, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
  gdk_event_free(trigger);
}

// ---- items

std::string NativeMenuItem::text() const {
  // An explicit text wins over the standard one, even an empty text.
  if (options_.text) return *options_.text;
  if (kind() == NativeMenuKind::Predefined) return standard_text(options_.predefined, options_.about);
  return "";
}

void NativeMenuItem::set_text(std::string text) {
  options_.text = std::move(text);
  for (void* widget : widgets_) apply_text(widget);
}

void NativeMenuItem::set_enabled(bool enabled) {
  options_.enabled = enabled;
  for (void* widget : widgets_) gtk_widget_set_sensitive(GTK_WIDGET(widget), enabled);
}

// Setting the state activates a GTK check item: our handler stays out of it.
void NativeMenuItem::set_checked(bool checked) {
  options_.checked = checked;
  for (void* widget : widgets_) {
    // For an item of another kind only the record changes. On the widget just clicked the state
    // already matches, so GTK does nothing there.
    if (!GTK_IS_CHECK_MENU_ITEM(widget)) continue;
    g_signal_handlers_block_by_func(widget, reinterpret_cast<gpointer>(on_activated), this);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), checked);
    g_signal_handlers_unblock_by_func(widget, reinterpret_cast<gpointer>(on_activated), this);
  }
}

MenuResult<void> NativeMenuItem::set_accelerator(std::optional<std::string> accelerator) {
  unsigned key = 0, mods = 0;
  if (accelerator) {
    auto parsed = parse_accelerator(*accelerator);
    // Returns before anything has changed, so the previous accelerator keeps working after a parse
    // failure.
    if (!parsed) return fail(std::move(parsed).error());
    key = parsed->first;
    mods = parsed->second;
  }
  // Kept for apply_accelerator, which needs the old pair to unregister it from each widget's
  // group. An absent accelerator leaves a predefined item without one; the standard key is filled
  // in only by create.
  unsigned old_key = accel_key_, old_mods = accel_mods_;
  options_.accelerator = std::move(accelerator);
  accel_key_ = key;
  accel_mods_ = mods;
  for (void* widget : widgets_) apply_accelerator(widget, old_key, old_mods);
  return {};
}

void NativeMenuItem::set_icon(std::optional<MenuIcon> icon) {
  options_.icon = std::move(icon);
  for (void* widget : widgets_) apply_icon(widget);
}

}  // namespace corvel
