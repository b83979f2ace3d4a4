/*
 * Turns the opener's configuration into a scheme list, then tests each requested address against
 * that list. Reading stops at the first bad entry with an error that names the configuration key,
 * so a partly read list is never returned.
 */
#include "engine/plugins/opener/opener_settings.h"

#include <algorithm>

#include "engine/plugins/option_object.h"
#include "engine/url/url.h"

namespace corvel {
namespace {

constexpr size_t kMaxUrl = 32 * 1024;

// Accepts "tel" and "svn+ssh", refuses "", "2x" and "Tel": an upper-case first letter passes
// isalpha but fails the loop. The casts matter because these functions are undefined for negative
// char values.
bool is_scheme(const std::string& text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text.front()))) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '+' ||
           c == '-' || c == '.';
  });
}

}  // namespace

json_read::Read<OpenerSettings> read_opener_settings(const nlohmann::json& config) {
  auto object = plugin_options::object(config, {"schemes"});
  if (!object) return fail("plugins.opener: " + object.error());
  auto schemes = plugin_options::texts(**object, "schemes", 64, 64);
  if (!schemes) return fail("plugins.opener: " + schemes.error());
  OpenerSettings settings;
  for (const std::string& scheme : schemes.value().value_or(std::vector<std::string>{})) {
    if (!is_scheme(scheme)) return fail("plugins.opener: `schemes`: not a lower-case URL scheme: " + json_read::quoted(scheme));
    // A file address would open any file: paths go through open_path and its scopes.
    if (scheme == "file") return fail(std::string("plugins.opener: `schemes`: file addresses open through open_path, within its scopes"));
    // Adds to the built-in three, so ["tel"] gives http, https, mailto, tel; configuration cannot
    // remove a default. A duplicate is harmless, since the list is only searched.
    settings.schemes.push_back(scheme);
  }
  return settings;
}

json_read::Read<std::string> openable_url(const std::string& text, const OpenerSettings& settings) {
  // Tested before parsing, so an oversized text costs no parse; exactly 32768 bytes still passes.
  if (text.size() > kMaxUrl) return fail(std::string("the address is longer than 32 KiB"));
  auto url = parse_url(text);
  if (!url) return fail("not an address: " + describe(url.error()));
  if (std::find(settings.schemes.begin(), settings.schemes.end(), url->scheme) == settings.schemes.end()) {
    return fail("the scheme \"" + url->scheme + "\" is not one the application opens (" + [&] {
      std::string list;
      for (const auto& scheme : settings.schemes) list += (list.empty() ? "" : ", ") + scheme;
      return list;
    }() + ")");
  }
  // The scheme just checked and the text returned come from the same parse, so they cannot
  // disagree.
  return url->href();
}

}  // namespace corvel
