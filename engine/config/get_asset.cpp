/*
 * Turns a request path into an asset with its bytes, MIME type and, for an HTML page under a
 * policy, a CSP header value. The path is normalised, find_asset tries it with its fallbacks, and
 * apply_csp then changes page and policy together. Hashes are looked up by the key that was found,
 * so a fallback page gets its own.
 */
#include "engine/config/get_asset.h"

#include "engine/config/csp_policy.h"
#include "engine/config/embedded_assets.h"
#include "engine/config/mime_type.h"
#include "runtime/log.h"

namespace corvel {
namespace {

constexpr std::string_view kTarget = "corvel::manager";

struct Found {
  std::string key;
  std::vector<uint8_t> bytes;
};

// Tries P, P.html, P/index.html and /index.html, logging each fallback. Keys and log texts are
// built only when reached: the first try usually finds the asset.
std::optional<Found> find_asset(const Assets& assets, const std::string& p) {
  struct Attempt {
    std::string_view suffix;    // added to P
    std::string_view fallback;  // what the log line says comes next
    // False for the last attempt, whose fallback is the root page, so the log line leaves P out.
    bool fallback_under_p;
  };
  constexpr Attempt kAttempts[] = {
      {"", ".html", true}, {".html", "/index.html", true}, {"/index.html", "index.html", false}};
  for (const Attempt& attempt : kAttempts) {
    std::string key = asset_key(p + std::string(attempt.suffix));
    if (auto bytes = assets.get(key)) return Found{std::move(key), std::move(*bytes)};
    log::debug(kTarget, "Asset `" + p + "` not found; fallback to " + (attempt.fallback_under_p ? p : "") +
                            std::string(attempt.fallback));
  }
  if (auto bytes = assets.get("/index.html")) return Found{"/index.html", std::move(*bytes)};
  return std::nullopt;
}

// Adds nonces for the page's tokens and its hashes to the policy, and gives the header value.
std::string apply_csp(std::string& html, const Assets& assets, const std::string& key, const Csp& policy,
                      const DisabledCspModificationKind& disabled) {
  // Each call starts from the configured policy, so nonces of earlier responses do not pile up.
  CspDirectives directives = csp_directives(policy);
  std::vector<std::string> script_hashes;
  std::vector<std::string> style_hashes;
  for (const CspHash& hash : assets.csp_hashes(key)) {
    (hash.kind == CspHash::Kind::Script ? script_hashes : style_hashes).push_back(hash.source);
  }
  // When the directive may not be changed, its tokens stay in the page as they are and its hashes
  // are not added.
  if (disabled.can_modify("script-src")) {
    replace_csp_nonce(html, "__CORVEL_SCRIPT_NONCE__", directives, "script-src", script_hashes);
  }
  if (disabled.can_modify("style-src")) {
    replace_csp_nonce(html, "__CORVEL_STYLE_NONCE__", directives, "style-src", style_hashes);
  }
  return csp_header_value(directives);
}

}  // namespace

EngineResult<Asset> get_asset(const Assets& assets, const std::optional<Csp>& policy,
                              const DisabledCspModificationKind& disabled, std::string path) {
  // One trailing slash goes, so "docs/" is tried as docs, docs.html and docs/index.html. A request
  // for "/" becomes empty here and ends up as index.html.
  if (path.ends_with('/')) path.pop_back();
  std::string p = utf8_lossy(percent_decode(path));
  if (p.empty()) {
    p = "index.html";
  } else if (p.starts_with('/')) {
    // asset_key puts the slash back for the lookup; without it, p is the form used in logs and in
    // the error.
    p.erase(0, 1);
  }

  std::optional<Found> found = find_asset(assets, p);
  if (!found) {
    Error error(Error::Kind::AssetNotFound, {p});
    log::error(kTarget, error.debug());
    return fail(std::move(error));
  }

  Asset asset;
  // The found key decides, not the request: "about" may have been served by /about.html. With no
  // policy, or for other files, the stored bytes pass through unchanged.
  if (found->key.ends_with(".html") && policy) {
    std::string html = utf8_lossy({reinterpret_cast<const char*>(found->bytes.data()), found->bytes.size()});
    asset.csp_header = apply_csp(html, assets, found->key, *policy, disabled);
    asset.bytes.assign(html.begin(), html.end());
  } else {
    asset.bytes = std::move(found->bytes);
  }
  // Must follow the branches above, since the type is worked out from the final bytes as well as
  // from p.
  asset.mime_type = mime_type_for(asset.bytes, p);
  return asset;
}

}  // namespace corvel
