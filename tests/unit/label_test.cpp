/*
 * Checks label validation: the empty label passes, while a dot, whitespace, a quote or a stray
 * non-UTF-8 byte fails.
 */
#include "engine/manager/label.h"

#include <gtest/gtest.h>

TEST(Label, LettersAndDigitsOfAnyScriptAndFourSignsPass) {
  for (const char* label : {"main", "", "a-b/c:d_e", "Главное", "窗口1", "٣x"}) {
    EXPECT_TRUE(corvel::is_label_valid(label)) << label;
  }
  for (const char* label : {"a b", "a.b", "a\"b", "tab\t", "\xff"}) {
    EXPECT_FALSE(corvel::is_label_valid(label)) << label;
  }
}
