#include "app/retry_delay.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>

namespace nuvel {
namespace {

constexpr const char* kUnreachablePage = "corvel://localhost/unreachable.html";

// The delay the page on show waited before its own try; 0 when it made none.
unsigned waited_before_own_try(const std::string& shown_url) {
  const std::string page = kUnreachablePage;
  if (shown_url.compare(0, page.size(), page) != 0 || shown_url.size() <= page.size() ||
      shown_url[page.size()] != '?') {
    return 0;
  }
  std::string query = shown_url.substr(page.size() + 1);
  query = query.substr(0, query.find('#'));
  GHashTable* params = g_uri_parse_params(query.c_str(), -1, "&", G_URI_PARAMS_NONE, nullptr);
  if (!params) return 0;
  const auto* waited = static_cast<const char*>(g_hash_table_lookup(params, "retried-after"));
  guint64 seconds = 0;
  // Only a plain decimal number counts, taken within the delays the product gives (the address
  // is the page's, and a page can change it).
  const bool valid = waited && g_ascii_string_to_unsigned(waited, 10, 1, G_MAXUINT64, &seconds, nullptr);
  g_hash_table_unref(params);
  return valid ? unsigned(std::clamp<guint64>(seconds, kFirstRetryDelay, kLongestRetryDelay)) : 0;
}

}  // namespace

unsigned retry_delay(const std::string& shown_url) {
  const unsigned waited = waited_before_own_try(shown_url);
  return waited == 0 ? kFirstRetryDelay : std::min(2 * waited, kLongestRetryDelay);
}

}  // namespace nuvel
