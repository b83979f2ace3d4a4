#pragma once
// Working form of a content security policy while nonces and hashes are added to an HTML asset.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/config/csp.h"

namespace corvel {

using CspDirectives = std::map<std::string, CspDirectiveSources>;

// The policy as directive name -> sources. A policy text is split at ";", each piece at spaces.
CspDirectives csp_directives(const Csp& policy);

// Replaces every `token` in `text` with a fresh random number and, if any was found or `hashes` is
// not empty, adds 'self' (once), the nonces in order and then the hashes to `directive`.
void replace_csp_nonce(std::string& text, std::string_view token, CspDirectives& directives,
                       const std::string& directive, const std::vector<std::string>& hashes);

// The header value: "name source source" entries joined with "; ".
std::string csp_header_value(const CspDirectives& directives);

}  // namespace corvel
