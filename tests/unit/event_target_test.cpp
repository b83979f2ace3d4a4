/*
 * Checks the JSON form of event targets in both directions. Every kind is written, compared as
 * text and read back to an equal target, and malformed values must give an exact error message.
 * Reading is strict about kinds and labels but lenient about a label that the kind has no use for.
 */
#include "engine/event/event_target.h"

#include <gtest/gtest.h>

#include <string>

namespace corvel {
namespace {

using Json = nlohmann::json;

struct FormCase {
  EventTarget target;
  std::string json;
};

TEST(EventTargetTest, JsonFormPutsKindFirstAndLabelOnlyWhereItBelongs) {
  const FormCase cases[] = {
      {EventTarget::any(), R"({"kind":"Any"})"},
      {EventTarget::app(), R"({"kind":"App"})"},
      {EventTarget::any_label("main"), R"({"kind":"AnyLabel","label":"main"})"},
      {EventTarget::window("main"), R"({"kind":"Window","label":"main"})"},
      {EventTarget::webview("side"), R"({"kind":"Webview","label":"side"})"},
      {EventTarget::webview_window("main"), R"({"kind":"WebviewWindow","label":"main"})"},
  };
  for (const auto& c : cases) {
    // Compared as dumped text, so the order of the keys counts too. The next line takes the
    // library's conversion to JSON, which has to agree with the method.
    EXPECT_EQ(c.target.to_json().dump(), c.json);
    EXPECT_EQ(Json(c.target).dump(), c.json);
    auto back = EventTarget::from_json(Json::parse(c.json));
    ASSERT_TRUE(back) << c.json << ": " << back.error();
    EXPECT_EQ(*back, c.target);
  }
}

TEST(EventTargetTest, LabeledMeansAnyLabel) {
  EventTarget target = EventTarget::labeled("main");
  EXPECT_EQ(target.kind(), EventTarget::Kind::AnyLabel);
  EXPECT_EQ(target.label(), "main");
}

TEST(EventTargetTest, UnlabelledKindsIgnoreAStrayLabel) {
  auto target = EventTarget::from_json(Json::parse(R"({"kind":"App","label":"main"})"));
  ASSERT_TRUE(target);
  // The label is dropped, so the result equals a plain app target.
  EXPECT_EQ(*target, EventTarget::app());
}

struct BadCase {
  std::string json;
  std::string error;
};

TEST(EventTargetTest, MalformedJsonSaysWhatIsWrong) {
  // Kinds are case-sensitive, so `window` is as unknown as `Tray`. A label that is null counts as
  // having the wrong type, not as missing.
  const BadCase cases[] = {
      {R"("Window")", "invalid type: expected an event target object, got string"},
      {R"({})", "missing field `kind`"},
      {R"({"kind":3})", "invalid type: `kind` must be a string"},
      {R"({"kind":"Tray"})",
       "unknown variant `Tray`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`"},
      {R"({"kind":"window","label":"main"})",
       "unknown variant `window`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`"},
      {R"({"kind":"Window"})", "missing field `label`"},
      {R"({"kind":"Webview","label":null})", "invalid type: `label` must be a string"},
  };
  for (const auto& c : cases) {
    auto target = EventTarget::from_json(Json::parse(c.json));
    ASSERT_FALSE(target) << c.json;
    EXPECT_EQ(target.error(), c.error) << c.json;
  }
}

}  // namespace
}  // namespace corvel
