#include "app/open_link.h"

#include <algorithm>

#include "app/link_target.h"
#include "engine/app_handle.h"
#include "engine/url/address_for_log.h"
#include "engine/webview/webview.h"
#include "runtime/log.h"

namespace nuvel {
namespace {

constexpr const char* kTarget = "nuvel::links";

// Links that carry a sign-in code are logged without their query and fragment; links refused for
// their size or their characters are not repeated at all.
std::string link_for_log(const std::string& link) {
  const bool printable = std::none_of(link.begin(), link.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
  if (link.size() > kLinkLimit || !printable) return "of " + std::to_string(link.size()) + " bytes";
  return corvel::address_for_log(link);
}

}  // namespace

corvel::Result<corvel::OpenUrlHook, std::string> link_opener() {
  auto trusted = trusted_origins(NUVEL_REMOTE_URL, NUVEL_ALLOWED_PROVIDER_ORIGINS);
  if (!trusted) return corvel::fail(std::move(trusted).error());
  return corvel::OpenUrlHook([trusted = *trusted](const corvel::AppHandle& app, const std::string& link) {
    auto target = link_target(trusted, NUVEL_URL_SCHEME, link);
    if (!target) {
      corvel::log::warn(kTarget, "refused the link " + link_for_log(link) + ": " + target.error());
      return;
    }
    auto main = app.get_webview("main");
    if (!main) return;
    if (auto loaded = main->dispatcher().navigate(*target); !loaded) {
      corvel::log::error(kTarget, "failed to load a link: " + loaded.error().to_string());
    }
  });
}

}  // namespace nuvel
