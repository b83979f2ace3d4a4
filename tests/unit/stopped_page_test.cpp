#include "app/stopped_page.h"

#include <gtest/gtest.h>

namespace {

using corvel::WebProcessTermination;
using Reason = WebProcessTermination::Reason;
using Clock = nuvel::Terminations::Clock;

TEST(StoppedPage, NamesTheReasonTheWebEngineGaveAndTheEscapedAddress) {
  struct Case {
    WebProcessTermination termination;
    std::string page;
  } cases[] = {
      {{Reason::Crashed, "https://auth.nuvel.com/a?b=c"},
       "corvel://localhost/stopped.html?reason=crash&address=https%3A%2F%2Fauth.nuvel.com%2Fa%3Fb%3Dc"},
      {{Reason::ExceededMemoryLimit, "https://auth.nuvel.com/"},
       "corvel://localhost/stopped.html?reason=memory&address=https%3A%2F%2Fauth.nuvel.com%2F"},
      {{Reason::TerminatedByEngine, "https://auth.nuvel.com/"},
       "corvel://localhost/stopped.html?reason=crash&address=https%3A%2F%2Fauth.nuvel.com%2F"},
      // The stopped page itself stopped: it keeps naming the sign-in page, not itself.
      {{Reason::Crashed, "corvel://localhost/stopped.html?reason=memory&address=https%3A%2F%2Fauth.nuvel.com%2F"},
       "corvel://localhost/stopped.html?reason=crash&address=https%3A%2F%2Fauth.nuvel.com%2F"},
      {{Reason::Crashed, ""}, "corvel://localhost/stopped.html?reason=crash&address="},
  };
  for (const Case& c : cases) EXPECT_EQ(nuvel::stopped_page(c.termination), c.page) << c.termination.url;
}

TEST(Terminations, OnlyASecondOneWithinAMinuteOfTheLastCountsPerWebview) {
  nuvel::Terminations terminations;
  const Clock::time_point start{};
  using std::chrono::seconds;
  EXPECT_FALSE(terminations.again_within_a_minute("main", start));
  EXPECT_FALSE(terminations.again_within_a_minute("other", start + seconds(1)));
  EXPECT_TRUE(terminations.again_within_a_minute("main", start + seconds(59)));
  // Counted from the last one, not the first.
  EXPECT_TRUE(terminations.again_within_a_minute("main", start + seconds(100)));
  EXPECT_FALSE(terminations.again_within_a_minute("main", start + seconds(160)));
  EXPECT_FALSE(terminations.again_within_a_minute("other", start + seconds(61)));
}

}  // namespace
