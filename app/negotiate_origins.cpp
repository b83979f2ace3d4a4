/*
 * Builds the list of origins for Negotiate by parsing the setting, appending the https provider
 * origins to its text and parsing the whole again. The first parse lets a bad setting be reported
 * under its own name.
 */
#include "app/negotiate_origins.h"

#include <sstream>

namespace nuvel {

corvel::Result<corvel::NegotiateOrigins, std::string> negotiate_origins(const std::string& setting,
                                                                       const std::string& provider_origins) {
  auto listed = corvel::NegotiateOrigins::parse(setting);
  if (!listed) return corvel::fail("NUVEL_NEGOTIATE_ORIGINS has an entry that is " + listed.error());
  // With nothing listed, the providers are not added either.
  if (listed->empty()) return listed;
  std::string list = setting;
  std::istringstream providers(provider_origins);
  for (std::string origin; providers >> origin;) {
    if (origin.rfind("https://", 0) == 0) list += " " + origin;
  }
  auto all = corvel::NegotiateOrigins::parse(list);
  if (!all) return corvel::fail("an allowed provider origin is " + all.error());
  return all;
}

corvel::Result<corvel::NegotiateOrigins, std::string> negotiate_origins() {
  return negotiate_origins(NUVEL_NEGOTIATE_ORIGINS, NUVEL_ALLOWED_PROVIDER_ORIGINS);
}

}  // namespace nuvel
