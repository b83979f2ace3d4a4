// Reading configuration files with the place of every value, and the label glob check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/context/access_resolution.h"
#include "tools/context/diagnostic.h"
#include "tools/context/json_document.h"

namespace corvel::context {
namespace {

// Returns the document of a text the test expects to be well formed. On a syntax error the
// expectation records the parser's message, and the std::get below then throws, which ends the
// test as failed.
JsonDocument parsed(const std::string& text) {
  auto result = parse_json_document(text);
  EXPECT_TRUE(std::holds_alternative<JsonDocument>(result)) << std::get<JsonSyntaxError>(result).message;
  return std::get<JsonDocument>(std::move(result));
}

TEST(JsonDocument, KeepsPlacesOfKeysAndValues) {
  const JsonDocument document = parsed("{\n  \"a\": [1, {\"b\":\n    true}],\n\t\"c\": \"x\"\n}");
  const JsonMember* a = document.root.find_member("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->key_place.line, 2u);
  EXPECT_EQ(a->key_place.column, 3u);
  // In `  "a": [1, {` the key's quote is at column 3 and the brace of the second item at column
  // 12. Both counts start at 1.
  const JsonNode& object = a->value->items.at(1);
  EXPECT_EQ(object.place.line, 2u);
  EXPECT_EQ(object.place.column, 12u);
  const JsonNode* b = object.find("b");
  EXPECT_EQ(b->place.line, 3u);
  EXPECT_EQ(b->place.column, 5u);
  EXPECT_EQ(document.root.find_member("c")->key_place.column, 2u);  // a tab is one column
  EXPECT_EQ(document.root.to_json(), nlohmann::json::parse(R"({"a":[1,{"b":true}],"c":"x"})"));
}

TEST(JsonDocument, SkipsAByteOrderMark) {
  const JsonDocument document = parsed("\xEF\xBB\xBF{\"a\": 1}");
  // The three bytes of the mark take up no column: the brace is column 1 and the key column 2.
  EXPECT_EQ(document.root.find_member("a")->key_place.column, 2u);
}

TEST(JsonDocument, ReportsEveryDuplicateKeyAndKeepsTheFirstValue) {
  const JsonDocument document = parsed(R"({"k": 1, "k": 2, "o": {"k": 3, "k": 4}})");
  ASSERT_EQ(document.duplicates.size(), 2u);
  EXPECT_EQ(document.duplicates[0].key, "k");
  // The place is that of the repeated key, not of the first one: the second `"k"` opens at column
  // 10.
  EXPECT_EQ(document.duplicates[0].place.column, 10u);
  EXPECT_EQ(document.root.find("k")->scalar, 1);
  EXPECT_EQ(document.root.find("o")->find("k")->scalar, 3);
}

TEST(JsonDocument, ReadsValuesAsTheEngineReaderDoes) {
  const JsonDocument document = parsed(R"(["\u00e9\ud83d\ude00\n", -0, 18446744073709551615, 1.5e2, null])");
  const nlohmann::json value = document.root.to_json();
  EXPECT_EQ(value[0], "\xc3\xa9\xf0\x9f\x98\x80\n");
  EXPECT_TRUE(value[2].is_number_unsigned());
  EXPECT_EQ(value[3], 150.0);
  EXPECT_TRUE(value[4].is_null());
}

TEST(JsonDocument, SyntaxErrorsSayWhere) {
  struct Case {
    std::string text;
    size_t line, column;
    std::string says;
  };
  // A place is where reading could not go on. In `[01]` the 0 is a whole number, so the 1 at
  // column 3 is the surprise, while `1e999` is reported at its first digit. With 600 brackets the
  // 513th is one too deep, and the place is just past it, column 514.
  const std::vector<Case> cases = {
      {"{\"a\": 1,}", 1, 9, "expected a key"},
      {"{\"a\" 1}", 1, 6, "expected ':'"},
      {"[1 2]", 1, 4, "expected ',' or ']'"},
      {"{\n  \"a\": tru\n}", 2, 8, "invalid literal"},
      {"\"abc", 1, 5, "unexpected end of file in a string"},
      {"\"a\nb\"", 1, 3, "control character"},
      {"\"\\ud800x\"", 1, 8, "low one"},
      {"[01]", 1, 3, "expected ',' or ']'"},
      {"{} {}", 1, 4, "unexpected text after the JSON value"},
      {"", 1, 1, "unexpected end of file"},
      {"[1, 1e999]", 1, 5, "too large"},
      {std::string(600, '[') + std::string(600, ']'), 1, 514, "nesting deeper than 512 levels"},
  };
  for (const Case& c : cases) {
    // Cuts the 600-bracket text down to a readable trace.
    SCOPED_TRACE(c.text.substr(0, 20));
    auto result = parse_json_document(c.text);
    ASSERT_TRUE(std::holds_alternative<JsonSyntaxError>(result));
    const auto& error = std::get<JsonSyntaxError>(result);
    EXPECT_EQ(error.place.line, c.line);
    EXPECT_EQ(error.place.column, c.column);
    EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
  }
}

TEST(LabelGlob, RefusesWhatCanNeverMatchOrParse) {
  // A `]` directly after `[` is a member of the class, so `[]]` is complete, while `[]` below is
  // still open.
  for (const char* good : {"main", "*", "side-?", "[a-c]*", "[!x]", "[]]", "win/1:a_b", "\\*"}) {
    EXPECT_FALSE(glob_problem(good)) << good;
  }
  const std::vector<std::pair<const char*, const char*>> bad = {
      {"main[", "never closed"}, {"[]", "never closed"}, {"a\\", "lone"}, {"my window", "can never match"},
      {"", "empty"},             {"main.1", "can never match"},
  };
  for (const auto& [glob, says] : bad) {
    auto problem = glob_problem(glob);
    ASSERT_TRUE(problem) << glob;
    EXPECT_NE(problem->find(says), std::string::npos) << *problem;
  }
}

TEST(Closest, RanksByEditDistance) {
  const std::vector<std::string> known = {"allow-set-title", "allow-set-theme", "allow-title", "deny-set-title"};
  // The last argument limits how many names come back, not how far they may be. The misspelt name
  // is two single-letter edits from `allow-set-title` and four from `allow-set-theme`; the other
  // two are further off.
  EXPECT_EQ(closest("allow-set-titel", known, 2), (std::vector<std::string>{"allow-set-title", "allow-set-theme"}));
}

}  // namespace
}  // namespace corvel::context
