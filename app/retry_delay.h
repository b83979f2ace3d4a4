#pragma once
// While the unreachable page shows for a network failure, it tries the sign-in address again by
// itself after a delay that grows: 5 s, doubled after each of its own tries that failed, up to
// 5 min. A try the user asked for (Retry, Return, reloading) or the network's return starts over
// at 5 s. The page marks its own tries in its address ("retried-after", the delay it waited)
// just before it leaves, so the failure that follows tells which kind of try failed.
#include <string>

namespace nuvel {

constexpr unsigned kFirstRetryDelay = 5;
constexpr unsigned kLongestRetryDelay = 300;

// The delay in seconds for the unreachable page shown after a failure, given the address of the
// page that was on show when the load failed (empty for none).
unsigned retry_delay(const std::string& shown_url);

}  // namespace nuvel
