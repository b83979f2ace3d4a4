#pragma once
// An absolute URL read into the parts the engine compares (origins, local pages, configuration).
#include <optional>
#include <string>
#include <string_view>

namespace corvel {

struct UrlParts {
  std::string scheme;               // lower case
  std::optional<std::string> host;  // as written; none when the URL has no authority
  int port = -1;                    // -1 when none is written
  std::string path;
};

enum class UrlReading {
  Strict,   // GLib's default rules: what a configuration or an Origin header must meet
  Relaxed,  // as a browser reads a page address: escapes kept, common slips accepted
};

// Nothing when the text is not an absolute URL; a text holding a NUL never is one.
std::optional<UrlParts> parse_url_parts(std::string_view text, UrlReading reading = UrlReading::Strict);

inline bool is_absolute_url(std::string_view text) { return parse_url_parts(text).has_value(); }

// The address as logs show it: without user information, query and fragment, which may carry
// secrets (passwords, sign-in codes, tokens).
std::string address_for_log(std::string_view text);

}  // namespace corvel
