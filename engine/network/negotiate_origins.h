#pragma once
// Origins to which the web engine offers Kerberos sign-in (HTTP Negotiate) with the user's
// ticket. libsoup, inside WebKit's network process, reads them from SOUP_GSSAPI_TRUSTED_URIS:
// unset, it offers Negotiate to every https address and to no http one; set, only to the
// addresses it lists, each matched by scheme, host and port (the scheme's default when none is
// written). No entry stands for "every https address", so a list that names further origins also
// names the https origins the application is known to load, which keep Negotiate that way.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/result.h"

namespace corvel {

class NegotiateOrigins {
 public:
  NegotiateOrigins() = default;

  /// Reads a list of http or https origins ("http://intranet.example.com:8080"), separated by
  /// spaces, commas or semicolons; an entry that is not one (a path, a query, user info, another scheme) is an
  /// error naming it. Entries are kept in their serialised form, without repeats.
  static Result<NegotiateOrigins, std::string> parse(std::string_view list);

  const std::vector<std::string>& origins() const { return origins_; }
  bool empty() const { return origins_.empty(); }

  /// The text for SOUP_GSSAPI_TRUSTED_URIS: `already` (what the environment had, its entries
  /// kept), these origins and the https origins of `addresses`. Empty when there are no origins
  /// and nothing was there, so libsoup keeps its own default.
  std::string trusted_uris(std::string_view already, const std::vector<std::string>& addresses) const;

 private:
  std::vector<std::string> origins_;
};

/// Puts the list into the environment, where WebKit's network process, started with the first web
/// view, inherits it. Call before the first window; nothing happens when the list is empty.
void offer_negotiate_to(const NegotiateOrigins& origins, const std::vector<std::string>& addresses);

}  // namespace corvel
