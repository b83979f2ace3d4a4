/*
 * Tests the Z85 encoder, which turns four bytes into five characters and gives no result for a
 * length such as three.
 */
#include "engine/z85.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(Z85, EncodesTheReferenceVector) {
  const std::vector<uint8_t> bytes{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(corvel::z85::encode(bytes), "HelloWorld");
}

TEST(Z85, SixteenBytesGiveTwentyCharactersAndOtherLengthsAreRefused) {
  std::vector<uint8_t> key(16, 0xFF);
  auto text = corvel::z85::encode(key);
  ASSERT_TRUE(text);
  // Sixteen bytes are four groups, so 4 * 5 = 20 characters.
  EXPECT_EQ(text->size(), 20u);
  EXPECT_EQ(*corvel::z85::encode(std::vector<uint8_t>(4, 0)), "00000");
  EXPECT_FALSE(corvel::z85::encode(std::vector<uint8_t>(3, 0)));
}
