// Configuration read from text: versions, proxy addresses and content security policies.
#include "engine/config/csp_policy.h"
#include "engine/config/package_info.h"
#include "runtime/webview/proxy_url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)corvel::SemVer::parse(text);
  (void)corvel::proxy_address(text);
  (void)corvel::csp_header_value(corvel::csp_directives(corvel::Csp{text}));
  return 0;
}
