/*
 * Turns a configured list of origins into the text of SOUP_GSSAPI_TRUSTED_URIS.
 * NegotiateOrigins::parse splits the list and accepts it only if each entry reads as a bare
 * origin; trusted_uris then merges those origins with the entries already in the environment and
 * the https origins of the given addresses. offer_negotiate_to runs the merge and writes the
 * result back, so it has to be called before the process that inherits the variable starts.
 */
#include "engine/network/negotiate_origins.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "engine/url/url.h"

namespace corvel {
namespace {

bool is_web(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

void add_once(std::vector<std::string>& list, std::string entry) {
  if (!entry.empty() && std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(std::move(entry));
}

// The views point into `list`, which must outlive them. For "a, b" the first word is [0,1) and the
// search resumes at 1, skips the comma and space and finds "b" at 3.
std::vector<std::string_view> words(std::string_view list) {
  std::vector<std::string_view> found;
  const std::string_view separators = " \t\n,;";
  for (size_t start = list.find_first_not_of(separators); start != std::string_view::npos;
       start = list.find_first_not_of(separators, start)) {
    // The last word has no separator after it: npos becomes the end of the list.
    size_t end = std::min(list.find_first_of(separators, start), list.size());
    found.push_back(list.substr(start, end - start));
    start = end;
  }
  return found;
}

// The origin of an entry that names nothing but one: "https://host:port", with or without a final
// "/". The URL parser forgives more ("http:host", backslashes, paths that collapse): an entry
// must read as its origin does.
Result<std::string, std::string> origin_of(std::string_view entry) {
  const std::string text(entry);
  auto url = parse_url(text);
  if (!url || !is_web(url->scheme)) return fail("not an http or https origin: " + text);
  const std::string prefix = url->scheme + "://";
  const size_t authority_end = text.find('/', prefix.size());
  const std::string rest = authority_end == std::string::npos ? "" : text.substr(authority_end);
  const bool written_as_origin = text.size() > prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
  if (!written_as_origin || (!rest.empty() && rest != "/") || url->has_credentials() || url->hostname().empty() ||
      text.find_first_of("?#@\\") != std::string::npos) {
    return fail("not an http or https origin (only a scheme, a host and a port): " + text);
  }
  return url->origin();
}

}  // namespace

Result<NegotiateOrigins, std::string> NegotiateOrigins::parse(std::string_view list) {
  NegotiateOrigins parsed;
  for (std::string_view entry : words(list)) {
    auto origin = origin_of(entry);
    if (!origin) return fail(std::move(origin).error());
    add_once(parsed.origins_, std::move(*origin));
  }
  return parsed;
}

std::string NegotiateOrigins::trusted_uris(std::string_view already, const std::vector<std::string>& addresses) const {
  std::vector<std::string> entries;
  for (std::string_view entry : words(already)) add_once(entries, std::string(entry));
  if (origins_.empty()) return std::string(already);
  for (const std::string& origin : origins_) add_once(entries, origin);
  for (const std::string& address : addresses) {
    // An address that does not parse, or is not https, is skipped without an error, unlike an
    // entry in parse.
    auto url = parse_url(address);
    if (url && url->scheme == "https" && !url->hostname().empty()) add_once(entries, url->origin());
  }
  std::string text;
  for (const std::string& entry : entries) text += (text.empty() ? "" : ",") + entry;
  return text;
}

void offer_negotiate_to(const NegotiateOrigins& origins, const std::vector<std::string>& addresses) {
  if (origins.empty()) return;
  const char* already = std::getenv("SOUP_GSSAPI_TRUSTED_URIS");
  const std::string value = origins.trusted_uris(already ? already : "", addresses);
  // Before any window: no other thread reads the environment yet.
  setenv("SOUP_GSSAPI_TRUSTED_URIS", value.c_str(), 1);
}

}  // namespace corvel
