// Asset paths as requested: percent-decoding, lossy UTF-8, asset keys, and the MIME type from the
// path and from the body's leading bytes. Input: the path, a NUL, then the body.
#include <span>

#include "engine/config/embedded_assets.h"
#include "engine/config/get_asset.h"
#include "engine/config/mime_type.h"
#include "fuzz/fuzz_split.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [path, body_text] = corvel_fuzz::split_at_nul(data, size);
  const std::span<const uint8_t> body(reinterpret_cast<const uint8_t*>(body_text.data()), body_text.size());
  const std::string decoded = corvel::percent_decode(path);
  (void)corvel::utf8_lossy(decoded);
  (void)corvel::asset_key(decoded);
  (void)corvel::mime_type_from_path(decoded);
  (void)corvel::sniff_mime_type(body);
  (void)corvel::mime_type_for(body, decoded);
  return 0;
}
