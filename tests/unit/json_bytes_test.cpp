#include "engine/json/json_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace corvel::json_bytes {
namespace {

// Every place in a word and across words, next to bytes one bit away from the ones looked for.
TEST(JsonBytes, FindsTheFirstQuoteOrBackslashWherever) {
  const std::string fillers[] = {"a", "\x21", "\x23", "\x5b", "\x5d", "\xa2", "\xdc", std::string(1, '\0')};
  for (const std::string& filler : fillers) {
    for (char wanted : {'"', '\\'}) {
      for (size_t place = 0; place < 20; ++place) {
        std::string text;
        for (size_t i = 0; i < 24; ++i) text += filler;
        text[place] = wanted;
        text[place + 2] = wanted == '"' ? '\\' : '"';
        for (size_t from = 0; from <= place; ++from) {
          EXPECT_EQ(find_quote_or_backslash(text, from), place) << int(filler[0]) << " " << place << " " << from;
        }
        EXPECT_EQ(find_quote_or_backslash(text, place + 3), text.size());
      }
    }
  }
  EXPECT_EQ(find_quote_or_backslash("", 0), 0u);
}

// From just past an opening quote: escaped quotes and backslashes do not end the string, nor does
// a backslash that is the text's last byte.
TEST(JsonBytes, StringEndIsTheFirstUnescapedQuote) {
  struct Case {
    std::string text;
    size_t end;
  };
  const std::string long_run(20, 'a');
  const Case cases[] = {
      {R"("")", 1},
      {R"("abc" x)", 4},
      {R"("a\"b" x)", 5},
      {R"("a\\" x)", 4},
      {R"("a\\\"b")", 7},
      {"\"" + long_run + "\\\"" + long_run + "\"", 43},
      {R"("abc)", 4},
      {R"("abc\)", 5},
      {R"("abc\")", 6},
  };
  for (const Case& c : cases) EXPECT_EQ(string_end(c.text, 1), c.end) << c.text;
}

TEST(JsonBytes, PlainStringTextIsPrintableAsciiWithoutQuoteOrBackslash) {
  for (size_t place = 0; place < 20; ++place) {
    for (unsigned bad : {0x00u, 0x1fu, 0x22u, 0x5cu, 0x7fu, 0x80u, 0xffu}) {
      std::string text(20, 'a');
      text[place] = static_cast<char>(bad);
      EXPECT_FALSE(is_plain_string_text(text)) << place << " " << bad;
    }
  }
  for (unsigned good : {0x20u, 0x21u, 0x23u, 0x5bu, 0x5du, 0x7eu}) {
    EXPECT_TRUE(is_plain_string_text(std::string(19, static_cast<char>(good))));
  }
}

}  // namespace
}  // namespace corvel::json_bytes
