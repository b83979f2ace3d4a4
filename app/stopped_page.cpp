/*
 * Turns the end of a web process into either no address or the address of the stopped page. The
 * handler asks one Terminations object, kept for the life of the program, whether the same
 * webview's process ended shortly before, and builds the page's address only then.
 */
#include "app/stopped_page.h"

#include <glib.h>

#include "engine/webview/webview.h"

namespace nuvel {
namespace {

constexpr const char* kPage = "corvel://localhost/stopped.html";

std::string escaped(const std::string& text) {
  gchar* escaped = g_uri_escape_string(text.c_str(), nullptr, FALSE);
  std::string out = escaped ? escaped : "";
  g_free(escaped);
  return out;
}

// The address the page had; when the stopped page itself was showing, the address it names.
std::string address_of(const std::string& url) {
  // Unwrapping keeps a repeated failure from nesting one stopped page address inside another.
  if (url.rfind(kPage, 0) != 0) return url;
  // The query stays encoded here so that an escaped & inside the address (%26) does not split it;
  // g_uri_parse_params decodes the value afterwards.
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED_QUERY, nullptr);
  std::string address;
  if (const char* query = uri ? g_uri_get_query(uri) : nullptr) {
    if (GHashTable* params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr)) {
      if (auto* value = static_cast<const char*>(g_hash_table_lookup(params, "address"))) address = value;
      g_hash_table_unref(params);
    }
  }
  if (uri) g_uri_unref(uri);
  return address;
}

}  // namespace

std::string stopped_page(const corvel::WebProcessTermination& termination) {
  using Reason = corvel::WebProcessTermination::Reason;
  const char* reason = termination.reason == Reason::ExceededMemoryLimit ? "memory" : "crash";
  return std::string(kPage) + "?reason=" + reason + "&address=" + escaped(address_of(termination.url));
}

bool Terminations::again_within_a_minute(const std::string& label, Clock::time_point now) {
  auto [it, first] = last_.try_emplace(label, now);
  if (first) return false;
  const bool again = now - it->second < std::chrono::minutes(1);
  // Stored whatever the answer: ends at 0, 50 and 100 seconds give false, true, true, though the
  // third comes over a minute after the first.
  it->second = now;
  return again;
}

std::optional<std::string> on_web_process_terminated(const corvel::Webview& webview,
                                                     const corvel::WebProcessTermination& termination) {
  static Terminations terminations;
  if (!terminations.again_within_a_minute(webview.label(), Terminations::Clock::now())) return std::nullopt;
  return stopped_page(termination);
}

}  // namespace nuvel
