/*
 * Parses, clears the sensitive parts and serialises again; unparsable text is cut instead.
 */
#include "engine/url/address_for_log.h"

#include "engine/url/url.h"

namespace corvel {

std::string address_for_log(std::string_view text) {
  auto url = parse_url(text);
  // The count 3 keeps the NUL in the search set.
  if (!url) return std::string(text.substr(0, text.find_first_of(std::string_view("?#\0", 3))));
  url->username.clear();
  url->password.clear();
  url->query.reset();
  url->fragment.reset();
  return url->href();
}

}  // namespace corvel
