/*
 * Answers from a per-thread cache, running the full parser without a base on a miss.
 */
#include "engine/url/reads_as_url.h"

#include "engine/url/recent_texts.h"
#include "engine/url/url.h"

namespace corvel {

bool reads_as_url(std::string_view text) {
  thread_local RecentTexts<bool> known;
  return known.get(text, [](std::string_view t) { return parse_url(t).ok(); });
}

}  // namespace corvel
