// What a page is told when a command's argument is missing or of the wrong shape: the readers' own
// words for every kind of argument an application's command reads, never the JSON library's texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app_manager.h"
#include "engine/ipc/command_args.h"
#include "engine/ipc/invoke.h"
#include "tests/support/recording_webview.h"

namespace shop {
// An application's own argument type, read by its nlohmann conversion.
struct Item {
  std::string name;
  uint32_t count = 0;
};
void from_json(const nlohmann::json& j, Item& item) {
  j.at("name").get_to(item.name);
  j.at("count").get_to(item.count);
}
// One whose conversion refuses values in its own words.
struct Even {
  int value = 0;
};
void from_json(const nlohmann::json& j, Even& even) {
  if (!j.is_number_integer() || j.get<int>() % 2 != 0) throw std::invalid_argument("an even number is needed");
  even.value = j.get<int>();
}
}  // namespace shop

namespace {

using namespace corvel;
using nlohmann::json;

// The error text of reading the argument `a` of the command `add` from `payload` as T.
template <class T>
std::string failure(const json& payload) {
  auto manager = std::make_shared<AppManager>(Context{});
  AppHandle app{nullptr, manager};
  Webview webview("main", "main", std::make_shared<testing_support::ScriptRecorder>(), app);
  InvokeResolver resolver(webview, "add", 1, 2, [](const Webview&, const std::string&, InvokeResponse, uint32_t, uint32_t) {});
  Invoke invoke{InvokeMessage{webview, "add", payload}, resolver, nullptr};
  auto read = command_arg<T>(invoke, "a");
  if (read) return "(read)";
  return read.error().to_string();
}

struct Case {
  const char* what;
  std::function<std::string(const json&)> read;
  json payload;
  std::string expected;  // after "invalid args `a` for command `add`: "
};

TEST(ArgumentTexts, EveryReaderSaysWhatItFoundAndWhatItExpected) {
  const std::vector<Case> cases = {
      {"u32 from a string", failure<uint32_t>, {{"a", "a"}}, "invalid type: string \"a\", expected u32"},
      {"u32 below zero", failure<uint32_t>, {{"a", -1}}, "invalid value: integer `-1`, expected u32"},
      {"u32 from a fraction", failure<uint32_t>, {{"a", 1.5}}, "invalid type: floating point `1.5`, expected u32"},
      {"i32 too large", failure<int32_t>, {{"a", 4294967296}}, "invalid value: integer `4294967296`, expected i32"},
      {"u8 too large", failure<uint8_t>, {{"a", 256}}, "invalid value: integer `256`, expected u8"},
      {"u16 from a boolean", failure<uint16_t>, {{"a", true}}, "invalid type: boolean `true`, expected u16"},
      {"u16 too large", failure<uint16_t>, {{"a", 65536}}, "invalid value: integer `65536`, expected u16"},
      {"i16 too small", failure<int16_t>, {{"a", -32769}}, "invalid value: integer `-32769`, expected i16"},
      {"i8 from null", failure<int8_t>, {{"a", nullptr}}, "invalid type: null, expected i8"},
      {"u64 from a map", failure<uint64_t>, {{"a", json::object()}}, "invalid type: map, expected u64"},
      {"size_t below zero", failure<size_t>, {{"a", -3}}, "invalid value: integer `-3`, expected u64"},
      {"long long from a string", failure<long long>, {{"a", "1"}}, "invalid type: string \"1\", expected i64"},
      {"f64 from a string", failure<double>, {{"a", "x"}}, "invalid type: string \"x\", expected a number"},
      {"f32 from a sequence", failure<float>, {{"a", json::array()}}, "invalid type: sequence, expected f32"},
      {"f32 out of its range", failure<float>, {{"a", 1e300}}, "invalid value: floating point `1e+300`, expected f32"},
      {"bool from an integer", failure<bool>, {{"a", 1}}, "invalid type: integer `1`, expected a boolean"},
      {"string from an integer", failure<std::string>, {{"a", 3}}, "invalid type: integer `3`, expected a string"},
      {"bytes with a large element", failure<std::vector<uint8_t>>, {{"a", {1, 300}}},
       "invalid value: integer `300`, expected u8"},
      {"list from a string", failure<std::vector<std::string>>, {{"a", "x"}}, "invalid type: string \"x\", expected a sequence"},
      {"list with a bad element", failure<std::vector<std::string>>, {{"a", {"x", 2}}},
       "invalid type: integer `2`, expected a string"},
      {"map from a sequence", failure<std::map<std::string, int32_t>>, {{"a", {1}}}, "invalid type: sequence, expected a map"},
      {"map with a bad value", failure<std::map<std::string, int32_t>>, {{"a", {{"k", "v"}}}},
       "invalid type: string \"v\", expected i32"},
      {"optional with a bad value", failure<std::optional<uint32_t>>, {{"a", "1"}},
       "invalid type: string \"1\", expected u32"},
      {"own type from a string", failure<shop::Item>, {{"a", "x"}}, "invalid type: string \"x\", expected Item"},
      {"own type missing a member", failure<shop::Item>, {{"a", {{"name", "pen"}}}}, "missing field `count`"},
      {"own type with a bad member", failure<shop::Item>, {{"a", {{"name", "pen"}, {"count", "two"}}}},
       "invalid value: map, expected Item"},
      {"own type's own words", failure<shop::Even>, {{"a", 3}}, "an even number is needed"},
      {"missing key", failure<uint32_t>, json::object(), "command add missing required key a"},
      {"body not an object", failure<uint32_t>, json::array(), "command add missing required key a"},
  };
  for (const Case& c : cases) {
    const std::string text = c.read(c.payload);
    EXPECT_EQ(text, "invalid args `a` for command `add`: " + c.expected) << c.what;
    EXPECT_EQ(text.find("json.exception"), std::string::npos) << c.what;
  }
}

TEST(ArgumentTexts, GoodValuesOfEveryKindAreRead) {
  const std::vector<Case> cases = {
      {"u16", failure<uint16_t>, {{"a", 65535}}, ""},
      {"i8", failure<int8_t>, {{"a", -128}}, ""},
      {"f32", failure<float>, {{"a", 2}}, ""},
      {"optional null", failure<std::optional<uint32_t>>, {{"a", nullptr}}, ""},
      {"list", failure<std::vector<std::string>>, {{"a", {"x", "y"}}}, ""},
      {"map", failure<std::map<std::string, int32_t>>, {{"a", {{"k", -1}}}}, ""},
      {"own type", failure<shop::Item>, {{"a", {{"name", "pen"}, {"count", 2}}}}, ""},
      {"own type's own check", failure<shop::Even>, {{"a", 4}}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.read(c.payload), "(read)") << c.what;
}

}  // namespace
