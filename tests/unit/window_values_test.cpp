#include "engine/window/window_values.h"

#include <gtest/gtest.h>

namespace corvel::window_values {
namespace {

json parse(const char* text) { return json::parse(text); }

TEST(WindowValues, SizesAndPositionsInBothUnitsAndBothForms) {
  // The single key picks the unit, and its value holds the numbers. A logical size may have
  // fractions.
  EXPECT_EQ(*read_size(parse(R"({"Logical": {"width": 800, "height": 600.5}})")),
            (Size{Size::Unit::Logical, 800, 600.5}));
  EXPECT_EQ(*read_size(parse(R"({"Physical": [800, 600]})")), (Size{Size::Unit::Physical, 800, 600}));
  // Physical positions may be negative, and an unknown field such as `extra` is ignored.
  EXPECT_EQ(*read_position(parse(R"({"Physical": {"x": -5, "y": 7, "extra": true}})")),
            (Position{Position::Unit::Physical, -5, 7}));
  EXPECT_EQ(*read_position(parse(R"({"Logical": [1.5, 2]})")), (Position{Position::Unit::Logical, 1.5, 2}));
  EXPECT_EQ(*read_pixel_unit(parse(R"({"Physical": -3})")), (PixelUnit{PixelUnit::Unit::Physical, -3}));
  EXPECT_EQ(*read_pixel_unit(parse(R"({"Logical": 2.5})")), (PixelUnit{PixelUnit::Unit::Logical, 2.5}));
}

TEST(WindowValues, RefusedSizesAndPositionsSayWhy) {
  struct Case {
    const char* json;
    const char* error;
  };
  // The outer object must hold exactly one key, and that key decides the number type. Physical
  // sizes need unsigned integers, so 800.5 fails by type and -1 by range. A short array, a long
  // array and a missing field each have their own message.
  const Case sizes[] = {
      {R"({"width": 800})", "unknown variant `width`, expected `Physical` or `Logical`"},
      {R"({})", "invalid value: map with 0 entries, expected enum Size as a map with exactly one key, `Physical`, `Logical`"},
      {R"({"Logical": {"width": 1, "height": 2}, "Physical": [1, 2]})",
       "invalid value: map with 2 entries, expected enum Size as a map with exactly one key, `Physical`, `Logical`"},
      {R"({"Physical": {"width": 800.5, "height": 600}})", "invalid type: floating point `800.5`, expected u32"},
      {R"({"Physical": {"width": -1, "height": 600}})", "invalid value: integer `-1`, expected u32"},
      {R"({"Physical": [800]})", "invalid length 1, expected struct PhysicalSize with 2 elements"},
      {R"({"Logical": [1, 2, 3]})", "invalid length 3, expected fewer elements in array"},
      {R"({"Logical": {"width": 1}})", "missing field `height`"},
      {R"({"Logical": "big"})", "invalid type: string \"big\", expected struct LogicalSize"},
      {R"([800, 600])", "invalid type: sequence, expected enum Size"},
  };
  for (const Case& c : sizes) {
    auto read = read_size(parse(c.json));
    // Stops the test before error() is read from a result that holds a value.
    ASSERT_FALSE(read) << c.json;
    EXPECT_EQ(read.error(), c.error) << c.json;
  }
  auto short_position = read_position(parse(R"({"Logical": [1]})"));
  ASSERT_FALSE(short_position);
  EXPECT_EQ(short_position.error(), "invalid length 1, expected struct LogicalPosition with 2 elements");
  // 2147483648 is one more than the largest signed 32-bit integer, so the number is refused for
  // its range although it is whole.
  auto wide_position = read_position(parse(R"({"Physical": {"x": 2147483648, "y": 0}})"));
  ASSERT_FALSE(wide_position);
  EXPECT_EQ(wide_position.error(), "invalid value: integer `2147483648`, expected i32");
  // Physical pixel units are whole numbers, so a fraction is refused here, while the logical 2.5
  // above is accepted.
  EXPECT_FALSE(read_pixel_unit(parse(R"({"Physical": 1.5})")));
}

TEST(WindowValues, ZoomFactorsAreFinitePositiveAndBounded) {
  EXPECT_EQ(*read_zoom_factor(parse("1.5")), 1.5);
  EXPECT_EQ(*read_zoom_factor(parse("1e308")), 10);
  EXPECT_EQ(*read_zoom_factor(parse("1e-300")), 0.2);
  for (const char* refused : {"0", "-1", "-0.0"}) {
    auto read = read_zoom_factor(parse(refused));
    ASSERT_FALSE(read) << refused;
    EXPECT_EQ(read.error(), std::string("invalid value: a zoom factor is a finite number greater than 0, found ") +
                                parse(refused).dump());
  }
  EXPECT_FALSE(read_zoom_factor(parse("\"2\"")));
}

TEST(WindowValues, TitlesAreBoundedAndHoldNoNul) {
  EXPECT_EQ(*read_title(json(std::string(kMaxTitleBytes, 't'))), std::string(kMaxTitleBytes, 't'));
  auto long_title = read_title(json(std::string(kMaxTitleBytes + 1, 't')));
  ASSERT_FALSE(long_title);
  EXPECT_EQ(long_title.error(), "invalid value: a window title holds at most 65536 bytes, found 65537");
  auto nul = read_title(json(std::string("a\0b", 3)));
  ASSERT_FALSE(nul);
  EXPECT_EQ(nul.error(), "invalid value: a window title cannot hold a NUL character");
}

TEST(WindowValues, AKeyGivenTwiceAtAnyDepthOfTheTextIsRefused) {
  struct Case {
    const char* text;
    const char* error;  // null: read
  };
  const Case cases[] = {
      {R"({"Logical":{"width":700,"width":710,"height":500}})", "duplicate field `width`"},
      {R"({"Logical":{"width":700,"height":500},"Logical":{"width":1,"height":2}})", "duplicate field `Logical`"},
      {R"({"Logical":{"width":700,"height":500}})", nullptr},
      {R"({"Physical":[700,500]})", nullptr},
      {R"([{"a":1},{"a":2}])", "invalid type: sequence, expected enum Size"},
  };
  for (const Case& c : cases) {
    auto read = read_written<Size, read_size>(c.text);
    if (!c.error) {
      EXPECT_TRUE(read) << c.text << ": " << read.error();
      continue;
    }
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error(), c.error) << c.text;
  }
}

TEST(WindowValues, SizeConstraintsTakeEachBoundOrNone) {
  // An explicit null and an absent key both leave the bound empty, and the unknown key `other` is
  // ignored.
  auto all = read_size_constraints(
      parse(R"({"minWidth": {"Logical": 300}, "minHeight": null, "maxHeight": {"Physical": 900}, "other": 1})"));
  ASSERT_TRUE(all);
  EXPECT_EQ(all->min_width, (PixelUnit{PixelUnit::Unit::Logical, 300}));
  EXPECT_FALSE(all->min_height);
  EXPECT_FALSE(all->max_width);
  EXPECT_EQ(all->max_height, (PixelUnit{PixelUnit::Unit::Physical, 900}));
  // Converting at scale 2 halves a physical bound: 900 / 2 = 450.
  EXPECT_EQ(all->to_logical(2).max_height, 450);

  // The array form has four places, with the minimum height second. Bounds that are not wanted
  // need an explicit null, since the one-element array below is refused.
  auto array = read_size_constraints(parse(R"([null, {"Logical": 1}, null, null])"));
  ASSERT_TRUE(array);
  EXPECT_EQ(array->min_height, (PixelUnit{PixelUnit::Unit::Logical, 1}));
  // An empty object is valid and sets no bound. A bare number is refused because it carries no
  // unit.
  EXPECT_TRUE(*read_size_constraints(parse("{}")) == WindowSizeConstraints{});
  EXPECT_FALSE(read_size_constraints(parse(R"({"minWidth": 300})")));
  EXPECT_FALSE(read_size_constraints(parse(R"([null])")));
  EXPECT_FALSE(read_size_constraints(parse("true")));
}

TEST(WindowValues, NamedValues) {
  // Cursor names match in any of these letter cases. The numbers are the enum's underlying values,
  // so reordering its members would break these lines.
  auto notallowed = read_cursor_icon(parse(R"("NOTALLOWED")"));
  EXPECT_EQ(static_cast<int>(*notallowed), 9);
  EXPECT_EQ(static_cast<int>(*read_cursor_icon(parse(R"("NotAllowed")"))), 9);
  EXPECT_EQ(static_cast<int>(*read_cursor_icon(parse(R"("rowresize")"))), 34);
  EXPECT_EQ(static_cast<int>(*read_cursor_icon(parse(R"("hand")"))), 2);
  // `pointer` gives Default rather than an error, whereas a JSON value that is not a string is
  // refused.
  EXPECT_EQ(*read_cursor_icon(parse(R"("pointer")")), CursorIcon::Default);
  auto number = read_cursor_icon(parse("5"));
  ASSERT_FALSE(number);
  EXPECT_EQ(number.error(), "invalid type: integer `5`, expected a string");

  // Unlike cursor names, resize directions must match in letter case.
  EXPECT_EQ(*read_resize_direction(parse(R"("SouthWest")")), ResizeDirection::SouthWest);
  EXPECT_FALSE(read_resize_direction(parse(R"("southwest")")));

  // The attention type is wrapped in an object or a one-element array. Its name is case-sensitive,
  // and an object without `type` is refused.
  EXPECT_EQ(*read_user_attention_type(parse(R"({"type": "Critical"})")), UserAttentionType::Critical);
  EXPECT_EQ(*read_user_attention_type(parse(R"(["Informational"])")), UserAttentionType::Informational);
  EXPECT_FALSE(read_user_attention_type(parse(R"({"type": "critical"})")));
  EXPECT_FALSE(read_user_attention_type(parse(R"({})")));
}

TEST(WindowValues, ProgressBarState) {
  auto full = read_progress_bar_state(parse(R"({"status": "paused", "progress": 40})"));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->status, ProgressBarState::Status::Paused);
  EXPECT_EQ(full->progress, 40u);
  // Both fields are optional: a null status and an absent progress leave them empty, and the read
  // still succeeds.
  auto empty = read_progress_bar_state(parse(R"({"status": null})"));
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->status);
  EXPECT_FALSE(empty->progress);
  // In the array form the status comes first and the progress second.
  EXPECT_EQ(read_progress_bar_state(parse(R"(["error", null])"))->status, ProgressBarState::Status::Error);
  EXPECT_FALSE(read_progress_bar_state(parse(R"({"status": "busy"})")));
  // Progress is unsigned, so a negative number fails the whole read instead of being clamped to 0.
  EXPECT_FALSE(read_progress_bar_state(parse(R"({"progress": -1})")));
}

TEST(WindowValues, MonitorJson) {
  Monitor monitor;
  monitor.name = "screen-1";
  monitor.size = {1920, 1080};
  monitor.position = {-1920, 0};
  monitor.work_area_position = {-1920, 30};
  monitor.work_area_size = {1920, 1050};
  monitor.scale_factor = 1.5;
  // Both sides are JSON values, so key order does not matter here. The work area starts 30 lower
  // than the monitor and is 30 shorter, 1080 - 30 = 1050.
  EXPECT_EQ(to_json(monitor), parse(R"({"name": "screen-1", "size": {"width": 1920, "height": 1080},
      "position": {"x": -1920, "y": 0},
      "workArea": {"position": {"x": -1920, "y": 30}, "size": {"width": 1920, "height": 1050}},
      "scaleFactor": 1.5})"));
  // A monitor without a name keeps the key and gives it a null value.
  monitor.name.reset();
  EXPECT_TRUE(to_json(monitor)["name"].is_null());
}

}  // namespace
}  // namespace corvel::window_values
