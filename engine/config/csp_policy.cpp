/*
 * Turns a configured policy into a sorted map of directives, extends it with nonces and hashes,
 * and writes it back as one header value. The map is built first, then passed with the page text
 * through replace_csp_nonce once per token, and serialised last. Page and header belong together,
 * since the numbers written into the text are the ones listed as nonce sources.
 */
#include "engine/config/csp_policy.h"

#include <algorithm>

#include "engine/random.h"

namespace corvel {
namespace {

std::string_view trim(std::string_view text) {
  constexpr std::string_view space = " \t\r\n\f\v";
  size_t first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    // For the last piece end is npos, and substr clamps the oversized count to the rest of the
    // text. An empty text therefore gives one empty piece.
    parts.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

CspDirectives parse_policy_text(std::string_view policy) {
  CspDirectives directives;
  for (const std::string& piece : split(policy, ';')) {
    std::vector<std::string> words;
    // Empty pieces (a trailing ";") and repeated spaces carry no directive or source.
    for (std::string& word : split(trim(piece), ' ')) {
      if (!word.empty()) words.push_back(std::move(word));
    }
    if (words.empty()) continue;
    // The first word is the name: "img-src 'self' data:" gives img-src two sources, while a lone
    // name gets an empty list.
    directives[words.front()] = CspDirectiveSources(words.begin() + 1, words.end());
  }
  return directives;
}

// Replaces each token with a fresh random number and gives the numbers in order.
std::vector<uint64_t> replace_tokens(std::string& text, std::string_view token) {
  std::vector<uint64_t> nonces;
  if (token.empty()) return nonces;
  size_t at = text.find(token);
  while (at != std::string::npos) {
    uint64_t nonce = random::u64_or_die("failed to get random bytes");
    std::string digits = std::to_string(nonce);
    text.replace(at, token.size(), digits);
    nonces.push_back(nonce);
    // The search resumes behind the inserted digits, as the old offset no longer matches once the
    // token's length has changed.
    at = text.find(token, at + digits.size());
  }
  return nonces;
}

}  // namespace

CspDirectives csp_directives(const Csp& policy) {
  if (const auto* text = std::get_if<std::string>(&policy.value)) return parse_policy_text(*text);
  const auto& map = std::get<std::map<std::string, CspDirectiveSources>>(policy.value);
  return CspDirectives(map.begin(), map.end());
}

void replace_csp_nonce(std::string& text, std::string_view token, CspDirectives& directives,
                       const std::string& directive, const std::vector<std::string>& hashes) {
  std::vector<uint64_t> nonces = replace_tokens(text, token);
  // This must come before the lookup below, which would insert an absent directive and so put it
  // in the header of a page that needs no change.
  if (nonces.empty() && hashes.empty()) return;
  CspDirectiveSources& sources = directives[directive];
  if (std::find(sources.begin(), sources.end(), "'self'") == sources.end()) sources.push_back("'self'");
  for (uint64_t nonce : nonces) sources.push_back("'nonce-" + std::to_string(nonce) + "'");
  sources.insert(sources.end(), hashes.begin(), hashes.end());
}

std::string csp_header_value(const CspDirectives& directives) {
  std::string out;
  for (const auto& [name, sources] : directives) {
    if (!out.empty()) out += "; ";
    out += name;
    for (const std::string& source : sources) out += " " + source;
  }
  return out;
}

}  // namespace corvel
