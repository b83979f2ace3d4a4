#pragma once
// The application manager's asset lookup: path rules, fallbacks and CSP processing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/config/assets.h"
#include "engine/config/csp.h"
#include "engine/error.h"
#include "engine/url/percent_encoding.h"

namespace corvel {

struct Asset {
  std::vector<uint8_t> bytes;
  std::string mime_type;
  std::optional<std::string> csp_header;  // "Content-Security-Policy" value, for HTML with a policy
};

// The asset for a request path, falling back to P.html, P/index.html and /index.html.
// A missing asset is `AssetNotFound` with P.
EngineResult<Asset> get_asset(const Assets& assets, const std::optional<Csp>& policy,
                              const DisabledCspModificationKind& disabled, std::string path);

}  // namespace corvel
