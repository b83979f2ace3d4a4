// The remembered client certificates, as read back from the data directory: any text parses, and
// what it keeps is written out and read back unchanged.
#include <cstdint>
#include <string_view>

#include "runtime/certificates/certificate_choices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const corvel::CertificateChoices parsed = corvel::parse_certificate_choices(text);
  for (const auto& [site, reference] : parsed)
    if (!corvel::is_certificate_site(site) || !corvel::is_certificate_reference(reference)) __builtin_trap();
  if (corvel::parse_certificate_choices(corvel::format_certificate_choices(parsed)) != parsed) __builtin_trap();
  return 0;
}
