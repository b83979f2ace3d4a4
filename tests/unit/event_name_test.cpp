/*
 * Checks which event names are accepted, over Unicode letters and digits, punctuation and broken
 * UTF-8.
 */
#include "engine/event/event_name.h"

#include <gtest/gtest.h>

#include <string>

namespace corvel {
namespace {

struct NameCase {
  std::string name;
  bool valid;
};

TEST(EventNameTest, AcceptsLettersDigitsAndTheFourSigns) {
  // The empty name is valid. The NUL case passes its length, 3, since the literal alone would end
  // at the NUL and leave the valid name `a`.
  const NameCase cases[] = {
      {"", true},
      {"corvel://resize", true},
      {"a-b_c/d:e", true},
      {"Привет123", true},
      {"日本語", true},
      {"\u0663\u0664", true},  // Arabic-Indic digits
      {"a b", false},
      {"a.b", false},
      {"a'b", false},
      {"a\nb", false},
      {"\U0001F600", false},  // emoji: a symbol, not a letter
      {std::string("a\0b", 3), false},
      {"\xff\xfe", false},  // not UTF-8
      {"caf\xc3", false},   // truncated sequence
  };
  for (const auto& c : cases) EXPECT_EQ(is_event_name_valid(c.name), c.valid) << c.name;
}

}  // namespace
}  // namespace corvel
