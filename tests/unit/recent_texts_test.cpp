// The memory of recent texts that spares every call a second parse of the same addresses: it
// must give what the function gives, compute each kept text once, and forget in order.
#include "engine/url/recent_texts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/url/reads_as_url.h"
#include "engine/url/url.h"

namespace corvel {
namespace {

// Counts how often each text was computed; the value is the text's length.
struct Counted {
  std::map<std::string, int> computed;
  size_t operator()(std::string_view text) {
    ++computed[std::string(text)];
    return text.size();
  }
};

TEST(RecentTexts, ComputesAKeptTextOnce) {
  RecentTexts<size_t, 4> recent;
  Counted f;
  for (int round = 0; round < 3; ++round) {
    for (std::string text : {"a", "bb", "ccc"}) EXPECT_EQ(recent.get(text, std::ref(f)), text.size());
  }
  EXPECT_EQ(f.computed, (std::map<std::string, int>{{"a", 1}, {"bb", 1}, {"ccc", 1}}));
}

TEST(RecentTexts, ForgetsTheOldestWhenFull) {
  RecentTexts<size_t, 2> recent;
  Counted f;
  for (std::string text : {"a", "bb", "ccc", "bb", "a"}) EXPECT_EQ(recent.get(text, std::ref(f)), text.size());
  // "ccc" took the slot of "a", which is computed again; "bb" was still held.
  EXPECT_EQ(f.computed, (std::map<std::string, int>{{"a", 2}, {"bb", 1}, {"ccc", 1}}));
}

TEST(RecentTexts, KeepsNoLongText) {
  RecentTexts<size_t, 4> recent;
  Counted f;
  const std::string long_text(RecentTexts<size_t>::kLongestKept + 1, 'x');
  EXPECT_EQ(recent.get(long_text, std::ref(f)), long_text.size());
  EXPECT_EQ(recent.get("a", std::ref(f)), 1u);
  EXPECT_EQ(recent.get(long_text, std::ref(f)), long_text.size());
  EXPECT_EQ(f.computed[long_text], 2);
}

// The same answer as the reader itself, asked once or again, in any order.
TEST(ReadsAsUrl, AgreesWithTheReader) {
  const std::vector<std::string> texts = {"http://127.0.0.1:4000", "ipc://localhost/plugin%3Atest%7Cecho",
                                          "corvel://localhost", "index.html", "http://", "http://[1::2::3]/",
                                          "", "null", "https://example.com:65536/"};
  for (int round = 0; round < 3; ++round) {
    for (const std::string& text : texts) EXPECT_EQ(reads_as_url(text), parse_url(text).ok()) << text;
  }
}

}  // namespace
}  // namespace corvel
