// The origins offered Kerberos sign-in: any list either reads or is refused; what reads is a list
// of http or https origins that reads back the same, and the text libsoup gets from it holds no
// separator inside an entry.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/network/negotiate_origins.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = corvel::NegotiateOrigins::parse(text);
  if (!parsed) return 0;
  std::string joined;
  for (const std::string& origin : parsed->origins()) {
    if (origin.rfind("http://", 0) != 0 && origin.rfind("https://", 0) != 0) std::abort();
    if (origin.find_first_of(" ,;/?#@", origin.find("://") + 3) != std::string::npos) std::abort();
    joined += origin + " ";
  }
  auto again = corvel::NegotiateOrigins::parse(joined);
  if (!again || again->origins() != parsed->origins()) std::abort();
  const std::string trusted = parsed->trusted_uris("", {std::string(text)});
  if (!parsed->empty() && trusted.empty()) std::abort();
  return 0;
}
