/*
 * Holds two JSON readers to the same results: the quick one, which returns nothing for text it
 * will not decide, and the general one built on the library. parse_json_text must match the
 * general reader on every text here, in value or in fault message, whether or not the quick reader
 * took it. The accepting functions, which only say whether a text is valid, are held to the same
 * rule.
 */
#include "engine/json/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/json/quick_json.h"

namespace corvel {
namespace {

using json = nlohmann::json;

// What the library's reader alone gives: the value with its type, or the fault's text.
std::string general_reading(const std::string& text) {
  try {
    // dump() is inside the try as well, since it throws for strings that are not UTF-8.
    return parse_json_text_generally(text).dump() + " " + parse_json_text_generally(text).type_name();
  } catch (const json::exception& e) {
    return e.what();
  }
}

std::string reading(const std::string& text) {
  try {
    return parse_json_text(text).dump() + " " + parse_json_text(text).type_name();
  } catch (const json::exception& e) {
    return e.what();
  }
}

TEST(JsonText, NumbersComeOutAsTheLibraryTypesThem) {
  struct Case {
    std::string text;
    json::value_t type;
  };
  // The rows sit on the edges between types: 2^64 - 1 is the last unsigned value and -2^63 the
  // last signed one, and one step further becomes a float. "-0" stays an integer, while "-0.0" is
  // a float that keeps its sign.
  const std::vector<Case> cases = {
      {"0", json::value_t::number_unsigned},
      {"-0", json::value_t::number_integer},
      {"-0.0", json::value_t::number_float},
      {"18446744073709551615", json::value_t::number_unsigned},
      {"18446744073709551616", json::value_t::number_float},
      {"-9223372036854775808", json::value_t::number_integer},
      {"-9223372036854775809", json::value_t::number_float},
      {"1E2", json::value_t::number_float},
      {"4.9406564584124654e-324", json::value_t::number_float},
      {"0.1", json::value_t::number_float},
  };
  for (const Case& c : cases) {
    auto quick = quick_parse_json(c.text);
    ASSERT_TRUE(quick) << c.text;
    // The type is compared directly because type_name() says "number" for all three number types.
    EXPECT_EQ(quick->type(), c.type) << c.text;
    EXPECT_EQ(reading(c.text), general_reading(c.text)) << c.text;
    if (quick->is_number_float()) {
      // -0.0 and 0.0 compare equal, so only the sign bit tells them apart.
      EXPECT_EQ(std::signbit(quick->get<double>()), c.text.front() == '-') << c.text;
    }
  }
}

// Texts the fast reader leaves to the library: its faults, and what the two read differently.
TEST(JsonText, LeavesFaultsAndDoubtsToTheLibraryReader) {
  // Being left to the library does not mean being invalid: the library skips a leading byte order
  // mark, so it accepts the {} that follows one. The texts with a NUL inside give their length, or
  // they would be cut short there.
  const std::vector<std::string> texts = {
      "",
      " ",
      "1e400",
      "-1e400",
      R"("\udc00")",
      R"("\ud800")",
      R"("\ud800\u0041")",
      std::string("[1,\0 2]", 7),
      std::string("{}\0", 3),
      "\xEF\xBB\xBF{}",
      "\"\xC0\xAF\"",
      "\"\xED\xA0\x80\"",
      "\"\x01\"",
      "\"\x1A\"",
      "\"" + std::string(40, 'a') + "\x1B" + std::string(40, 'b') + "\"",
      "{\"k\x1F\":1}",
      "[1,]",
      "{\"a\":1,}",
      "01",
      "1.",
      "NaN",
      "{} {}",
      "[1] x",
      "'a'",
      "// c\n1",
      std::string(20000, '[') + std::string(20000, ']'),
  };
  for (const std::string& text : texts) {
    EXPECT_FALSE(quick_parse_json(text)) << text.substr(0, 60);
    EXPECT_FALSE(quick_accept_json(text)) << text.substr(0, 60);
    EXPECT_EQ(reading(text), general_reading(text)) << text.substr(0, 60);
    // Compared with the library's own verdict and not with false, since some of these texts are
    // valid.
    EXPECT_EQ(is_json_text(text), json::accept(text)) << text.substr(0, 60);
  }
}

TEST(JsonText, ReadsStringsObjectsAndNestingAsTheLibraryDoes) {
  // These the quick reader must take itself. The 512 nested arrays are within its reach, while the
  // 20000 in the list above are not.
  const std::vector<std::string> texts = {
      R"({"a":1,"a":{"b":2},"c":[true,false,null]})",
      R"("\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00\u0000")",
      "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"",
      " \t\r\n{ \"k\" : [ ] , \"o\" : { } } \n",
      R"({"payload":{"data":")" + std::string(1024, 'x') + R"("},"options":{}})",
      std::string(512, '[') + std::string(512, ']'),
  };
  for (const std::string& text : texts) {
    auto quick = quick_parse_json(text);
    ASSERT_TRUE(quick) << text.substr(0, 60);
    EXPECT_EQ(quick->dump(), parse_json_text_generally(text).dump()) << text.substr(0, 60);
    EXPECT_TRUE(quick_accept_json(text)) << text.substr(0, 60);
  }
  // The last of a repeated key wins.
  EXPECT_EQ(quick_parse_json(R"({"a":1,"a":2})")->at("a"), 2);
}

}  // namespace
}  // namespace corvel
