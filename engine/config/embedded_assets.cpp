/*
 * Stores brotli-compressed files by key, decompresses one on each request, and gives the CSP
 * hashes that go with a key. The tables are filled by the constructor and only read afterwards,
 * while each decompression has its own decoder and output. Lookups compare the key exactly as
 * given, so a path has to go through asset_key first.
 */
#include "engine/config/embedded_assets.h"

#include <brotli/decode.h>
#include <glib.h>

#include <algorithm>
#include <memory>

namespace corvel {
namespace {

constexpr size_t kWindow = 4096;

using Decoder = std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)>;

// Decodes a whole brotli stream through fixed windows; an error or a truncated stream gives nothing.
std::optional<std::vector<uint8_t>> decompress(std::span<const uint8_t> input) {
  Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;
  std::vector<uint8_t> out;
  // The compressed size is only a starting capacity; the vector grows as windows are appended.
  out.reserve(input.size());
  uint8_t window[kWindow];
  size_t consumed = 0;
  size_t available_in = 0;
  const uint8_t* next_in = input.data();
  for (;;) {
    // New input is supplied only when the decoder has used up the previous window: 10000 bytes go
    // in as 4096, 4096 and 1808.
    if (available_in == 0 && consumed < input.size()) {
      next_in = input.data() + consumed;
      available_in = std::min(kWindow, input.size() - consumed);
      consumed += available_in;
    }
    size_t available_out = kWindow;
    uint8_t* next_out = window;
    BrotliDecoderResult result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                               &available_out, &next_out, nullptr);
    // Output is appended before the result is examined, because the call that reports success may
    // also have written the final bytes.
    out.insert(out.end(), window, next_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS: return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT: break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        // The decoder wants more and nothing is left, so the stream is truncated. Without this
        // check the loop would never end.
        if (available_in == 0 && consumed == input.size()) return std::nullopt;
        break;
      case BROTLI_DECODER_RESULT_ERROR: return std::nullopt;
    }
  }
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  // GLib treats NUL as invalid, so each NUL-free run is repaired on its own.
  std::string out;
  size_t start = 0;
  while (start <= bytes.size()) {
    // When no NUL is left, the minimum turns npos into the end of the text. For "a", NUL, "b" the
    // runs are "a" and "b", with the NUL put back between them.
    size_t nul = std::min(bytes.find('\0', start), bytes.size());
    if (nul > start) {
      gchar* valid = g_utf8_make_valid(bytes.data() + start, static_cast<gssize>(nul - start));
      out += valid;
      g_free(valid);
    }
    if (nul == bytes.size()) break;
    out += '\0';
    start = nul + 1;
  }
  return out;
}

std::string asset_key(std::string_view path) {
  if (path.starts_with('/')) return utf8_lossy(path);
  std::string joined = "/";
  joined += path;
  return utf8_lossy(joined);
}

EmbeddedAssets::EmbeddedAssets(AssetTable assets, std::vector<CspHash> global_hashes, HashTable html_hashes)
    : assets_(std::move(assets)), global_hashes_(std::move(global_hashes)), html_hashes_(std::move(html_hashes)) {}

void EmbeddedAssets::setup(const void*) const {}

std::optional<std::vector<uint8_t>> EmbeddedAssets::get(std::string_view key) const {
  auto it = assets_.find(key);
  if (it == assets_.end()) return std::nullopt;
  return decompress(it->second);
}

std::vector<std::pair<std::string, std::span<const uint8_t>>> EmbeddedAssets::iter() const {
  return {assets_.begin(), assets_.end()};
}

std::vector<CspHash> EmbeddedAssets::csp_hashes(std::string_view key) const {
  // Works on a copy, so the page's own hashes never join the shared global list.
  std::vector<CspHash> out = global_hashes_;
  if (auto it = html_hashes_.find(key); it != html_hashes_.end()) {
    out.insert(out.end(), it->second.begin(), it->second.end());
  }
  return out;
}

}  // namespace corvel
