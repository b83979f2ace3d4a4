/*
 * Checks the splitting of a JSON object's text into its members, with keys decoded and values left
 * as the exact text they were written in. members_of turns the result into owned strings that a
 * table can compare, and nullopt stands for text that is not one whole object.
 */
#include "engine/json/json_members.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace corvel {
namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

std::optional<Members> members_of(std::string_view text) {
  auto members = json_object_members(text);
  if (!members) return std::nullopt;
  Members out;
  for (const auto& member : *members) out.emplace_back(member.key, std::string(member.value));
  return out;
}

TEST(JsonMembers, KeepOrderRepeatsAndEachValuesText) {
  struct Case {
    std::string text;
    Members members;
  };
  const std::vector<Case> cases = {
      {"{}", {}},
      {" \n{ }\t", {}},
      {R"({"b":1,"a":2,"b":3})", {{"b", "1"}, {"a", "2"}, {"b", "3"}}},
      {R"({ "k" : [1, {"x": "}"}] , "n":null })", {{"k", R"([1, {"x": "}"}])"}, {"n", "null"}}},
      {R"({"q":"a\"},{b","e":"\\"})", {{"q", R"("a\"},{b")"}, {"e", R"("\\")"}}},
      {R"({"\u0074itle":true})", {{"title", "true"}}},
      {R"({"o":{"a":{"b":[]}}})", {{"o", R"({"a":{"b":[]}})"}}},
  };
  for (const auto& c : cases) {
    auto members = members_of(c.text);
    ASSERT_TRUE(members) << c.text;
    EXPECT_EQ(*members, c.members) << c.text;
  }
}

TEST(JsonMembers, AnythingButOneObjectIsRefused) {
  // Besides other kinds of value, this covers unclosed and mismatched brackets, a trailing comma,
  // and text or a second object after the first.
  for (std::string_view text : {"", "[]", "1", R"("s")", "{", R"({"a"})", R"({"a":})", R"({"a":1,})", R"({"a":1}x)",
                                R"({"a":1}{})", R"({a:1})", R"({"a":[1})", R"({"a":1]})", R"({"a":"open)",
                                R"({"a\x":1})"}) {
    EXPECT_FALSE(json_object_members(text)) << text;
  }
}

TEST(JsonMembers, TheLastOfARepeatedKeyIsTheOneAValueKeeps) {
  EXPECT_EQ(json_last_member(R"({"a":1,"b":2,"a":[3]})", "a"), std::optional<std::string_view>("[3]"));
  EXPECT_EQ(json_last_member(R"({"a":1})", "b"), std::nullopt);
  // Text that is not an object gives the same nullopt as a missing key.
  EXPECT_EQ(json_last_member("[1]", "a"), std::nullopt);
}

}  // namespace
}  // namespace corvel
