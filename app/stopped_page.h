#pragma once
// What the product does when the web process of its page ends (a crash, the out-of-memory
// killer): the first time it reloads the page at once; when it happens again within a minute it
// shows its own page, which says that the page stopped (and why, when the web engine knows) and
// offers to load it again.
#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "runtime/pending.h"

namespace corvel {
class Webview;
}

namespace nuvel {

// "corvel://localhost/stopped.html" with the reason ("memory" or "crash") and the address.
std::string stopped_page(const corvel::WebProcessTermination& termination);

// Per webview label: whether a termination at `now` follows another one less than a minute
// before. Every termination counts from its own time.
class Terminations {
 public:
  using Clock = std::chrono::steady_clock;
  bool again_within_a_minute(const std::string& label, Clock::time_point now);

 private:
  std::map<std::string, Clock::time_point> last_;
};

// The application's handler (main thread): none (reload) the first time, the stopped page the
// second time within a minute.
std::optional<std::string> on_web_process_terminated(const corvel::Webview& webview,
                                                     const corvel::WebProcessTermination& termination);

}  // namespace nuvel
