// The JSON forms of the menu commands: which payload variant an element becomes, and the texts of
// what is refused.
#include <gtest/gtest.h>

#include "engine/menu/menu_payload.h"
#include "engine/window/window_values.h"
#include "engine/menu/native_icon.h"

namespace {

using namespace corvel;
using namespace corvel::menu_payload;
using nlohmann::json;

// Index of the variant in the order the readers try them.
enum Variant { Reference, Predefined_, Check, Icon_, Submenu_, Normal };

// The readers stop at the first variant that fits, so an element whose keys fit several lands in
// the earliest one. `{"item": "Copy", "text": "Copy it"}` has a text that would also make a normal
// item, yet it is read as predefined. Keys that no variant knows are ignored rather than refused,
// and optional keys such as `id` or `accelerator` do not change the choice.
TEST(MenuPayload, AnElementBecomesTheFirstVariantItsKeysFit) {
  struct Case {
    const char* json;
    Variant variant;
  } cases[] = {
      {R"([7, "Check"])", Reference},
      {R"({"item": "Copy", "text": "Copy it"})", Predefined_},
      {R"({"item": {"About": null}})", Predefined_},
      {R"({"text": "a", "checked": true})", Check},
      {R"({"text": "a", "icon": "Folder"})", Icon_},
      {R"({"text": "a", "icon": {"rgba": [0, 0, 0, 0], "width": 1, "height": 1}})", Icon_},
      {R"({"text": "a", "items": []})", Submenu_},
      {R"({"text": "a", "items": [{"text": "b", "checked": false}]})", Submenu_},
      {R"({"text": "a"})", Normal},
      {R"({"text": "a", "unknown": 1, "id": "x", "enabled": false, "accelerator": "<Primary>a"})", Normal},
      {R"({"text": "a", "handler": "__CHANNEL__:12"})", Normal},
  };
  for (const Case& c : cases) {
    auto read = read_item_payload(json::parse(c.json));
    ASSERT_TRUE(read) << c.json << ": " << read.error();
    // The enum above must list its names in the order of the alternatives of `value`, because only
    // the numeric index is compared. Moving an alternative in one means moving it in the other.
    EXPECT_EQ(read->value.index(), size_t(c.variant)) << c.json;
  }
}

// The inputs fail for different reasons, such as a missing text, a number as text or an unknown
// predefined name, but the message is the same. The reason why a single variant did not fit is not
// passed on.
TEST(MenuPayload, NothingFittingIsTheUntaggedEnumText) {
  // `[1, "Nope"]` has the shape of a reference and fails on its kind, while `[1]` already fails on
  // its length.
  for (const char* text : {R"({})", R"({"text": 3})", R"({"text": "a", "handler": "nope"})", R"([1])",
                           R"([1, "Nope"])", R"("text")", R"({"item": "Nope"})"}) {
    auto read = read_item_payload(json::parse(text));
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error(), "data did not match any variant of untagged enum MenuItemPayloadKind") << text;
  }
  // A submenu whose elements do not fit is no submenu; with its text it is still a normal item.
  auto nested = read_item_payload(json::parse(R"({"text": "a", "items": [{"nope": 1}]})"));
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->value.index(), size_t(Normal));
  // Without a text there is no normal item to fall back to, and one element that fits nothing
  // fails the whole list.
  EXPECT_FALSE(read_item_payloads(json::parse(R"([{"items": [{"nope": 1}], "id": "x"}])")));
}

TEST(MenuPayload, KindsPredefinedItemsIconsAndPositions) {
  EXPECT_EQ(*read_item_kind("Icon"), ItemKind::Icon);
  // Names are matched with their case, so `icon` is not `Icon`, and the message lists the accepted
  // names.
  EXPECT_EQ(read_item_kind("icon").error(),
            "unknown variant `icon`, expected one of `Menu`, `MenuItem`, `Predefined`, `Submenu`, `Check`, `Icon`");
  // A value that is not a string gets another text, which names the JSON type found instead of an
  // unknown variant.
  EXPECT_EQ(read_item_kind(3).error(), "invalid type: integer `3`, expected variant identifier");

  EXPECT_EQ(read_predefined("BringAllToFront")->kind, PredefinedKind::BringAllToFront);
  EXPECT_EQ(read_predefined("Separator")->kind, PredefinedKind::Separator);
  // Most kinds are given as a plain string, but About is an object with that single key, whose
  // value holds the metadata. The JSON key `shortVersion` fills `short_version`.
  auto about = read_predefined(json::parse(R"({"About": {"name": "N", "authors": ["a", "b"], "shortVersion": "1"}})"));
  ASSERT_TRUE(about) << about.error();
  EXPECT_EQ(about->kind, PredefinedKind::About);
  EXPECT_EQ(about->about->name, "N");
  EXPECT_EQ(about->about->short_version, "1");
  EXPECT_EQ(about->about->authors, (std::vector<std::string>{"a", "b"}));
  // The bare string is refused for About even though `{"About": null}` is accepted: the key has to
  // be there, its metadata need not be.
  EXPECT_FALSE(read_predefined("About"));
  EXPECT_FALSE(read_predefined(json::parse(R"({"About": {"authors": "a"}})")));
  // Only the part that names the variant is compared, so this check does not depend on how the
  // message goes on.
  EXPECT_NE(read_predefined("Nope").error().find("unknown variant `Nope`"), std::string::npos);

  EXPECT_EQ(std::get<NativeIcon>(*read_icon("UserGuest")), NativeIcon::UserGuest);
  EXPECT_TRUE(std::holds_alternative<JsImage>(*read_icon(42)));  // an image resource id
  // A string is tried as an icon name and a number as an image resource id; a boolean fits neither
  // form.
  EXPECT_EQ(read_icon(true).error(), "data did not match any variant of untagged enum Icon");

  // A popup's place is read as window commands read positions.
  using window_values::read_position;
  // Logical coordinates may have fractions, and whole numbers such as 2 are accepted for them too.
  auto logical = read_position(json::parse(R"({"Logical": {"x": 1.5, "y": 2}})"));
  ASSERT_TRUE(logical) << logical.error();
  EXPECT_EQ(*logical, (Position{Position::Unit::Logical, 1.5, 2}));
  auto physical = read_position(json::parse(R"({"Physical": {"x": -3, "y": 4}})"));
  ASSERT_TRUE(physical) << physical.error();
  EXPECT_EQ(*physical, (Position{Position::Unit::Physical, -3, 4}));
  // Physical coordinates have to be whole numbers: 1.5 is refused here but accepted under
  // `Logical`. Negative ones are fine, as -3 shows.
  EXPECT_FALSE(read_position(json::parse(R"({"Physical": {"x": 1.5, "y": 4}})")));
  // Both coordinates are required, and the object must hold exactly one unit. With `Logical` and
  // `Physical` together neither is preferred, and the read fails.
  EXPECT_FALSE(read_position(json::parse(R"({"Logical": {"x": 1}})")));
  EXPECT_FALSE(read_position(json::parse(R"({"Logical": {"x": 1, "y": 1}, "Physical": {"x": 1, "y": 1}})")));
}

// Unlike an item payload, these options are not matched against variants. Keys of different kinds,
// such as `item`, `icon` and `items`, can therefore be set side by side and each fills its own
// field.
TEST(MenuPayload, NewOptionsReadEveryKeyAndRefuseWrongTypes) {
  auto options = read_new_options(json::parse(
      R"({"id": "i", "text": "t", "enabled": false, "checked": true, "accelerator": "<Primary>x",
          "item": "Quit", "icon": "Add", "items": [{"text": "c"}], "other": 1})"));
  ASSERT_TRUE(options) << options.error();
  EXPECT_EQ(options->id, "i");
  EXPECT_EQ(options->text, "t");
  EXPECT_EQ(options->enabled, false);
  EXPECT_EQ(options->checked, true);
  EXPECT_EQ(options->accelerator, "<Primary>x");
  EXPECT_EQ(options->item->kind, PredefinedKind::Quit);
  EXPECT_EQ(std::get<NativeIcon>(*options->icon), NativeIcon::Add);
  EXPECT_EQ(options->items->size(), 1u);
  // A null counts like an absent key, not like a value of the wrong type.
  EXPECT_TRUE(read_new_options(json::parse(R"({"id": null})")));
  // With a single struct to read, the error can say which type was found and which was expected.
  EXPECT_EQ(read_new_options(json::parse(R"({"checked": "yes"})")).error(),
            "invalid type: string \"yes\", expected a boolean");
  EXPECT_EQ(read_new_options(json::array()).error(), "invalid type: sequence, expected struct NewOptions");
}

TEST(NativeIcons, EveryNameInDeclarationOrderWithItsThemeIcon) {
  EXPECT_EQ(native_icon_name(NativeIcon::Add), "Add");
  EXPECT_EQ(native_icon_theme_name(NativeIcon::Add), "list-add-symbolic");
  EXPECT_EQ(native_icon_name(NativeIcon::UserGuest), "UserGuest");
  EXPECT_EQ(native_icon_theme_name(NativeIcon::UserGuest), "avatar-default-symbolic");
  EXPECT_EQ(native_icon_theme_name(NativeIcon::MenuOnState), "object-select-symbolic");
  // The cast covers 0 to kNativeIconCount - 1, so the enumerators must run from zero without gaps
  // and the count must match them. The round trip also shows that names are unique: if two icons
  // shared one, the lookup would return the same icon for both and one comparison would fail.
  for (size_t i = 0; i < kNativeIconCount; ++i) {
    auto icon = NativeIcon(i);
    EXPECT_EQ(native_icon_from_name(native_icon_name(icon)), icon);
    EXPECT_TRUE(native_icon_theme_name(icon).ends_with("-symbolic"));
  }
  // The lookup respects case and answers an unknown name with no value.
  EXPECT_FALSE(native_icon_from_name("add"));
}

}  // namespace
