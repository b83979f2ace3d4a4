/*
 * Chooses a MIME type for an asset from its bytes and its path. mime_type_for() lets ".svg" paths
 * skip sniffing; for the rest it asks sniff_mime_type(), which tries the formats with a plain
 * ASCII head and then a table of signatures, and it falls back to the extension table when no
 * signature fits. The tables are constant and the returned views point into them or at literals,
 * so they stay valid for the whole run.
 */
#include "engine/config/mime_type.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace corvel {
namespace {

struct Extension {
  std::string_view extension;
  std::string_view mime;
};

// Compared exactly and in lower case: "app.js" finds text/javascript, while "app.JS" finds no row
// and gets the text/html default.
constexpr Extension kExtensions[] = {
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"bin", "application/octet-stream"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
};

// Leading bytes at an offset; every signature below contains a byte that plain text cannot hold
// (NUL, control bytes or invalid UTF-8), or is checked together with such bytes.
struct Magic {
  size_t offset;
  std::string_view bytes;
};

struct Signature {
  std::string_view mime;
  // An entry with one part leaves the second Magic empty, and matches() accepts an empty one, so
  // unused slots never block a match.
  std::array<Magic, 2> parts;  // all non-empty parts must match
};

using namespace std::string_view_literals;

// The first matching entry wins, so order matters: the bare "ftyp" of video/mp4 must stand after
// the M4A, QuickTime, AVIF and HEIC rows, which it would otherwise swallow. The sv suffix keeps
// embedded NULs in the length, where a plain char pointer would end at the first one. Literals
// such as "\xfd" "7zXZ\0" are split because a hex escape takes in every hex digit after it, and 7
// is one.
constexpr Signature kSignatures[] = {
    {"image/png", {{{0, "\x89PNG\r\n\x1a\n"sv}}}},
    {"image/jpeg", {{{0, "\xff\xd8\xff"sv}}}},
    {"image/webp", {{{0, "RIFF"sv}, {8, "WEBP"sv}}}},
    {"audio/wav", {{{0, "RIFF"sv}, {8, "WAVE"sv}}}},
    {"video/x-msvideo", {{{0, "RIFF"sv}, {8, "AVI "sv}}}},
    {"image/vnd.microsoft.icon", {{{0, "\0\0\1\0"sv}}}},
    {"image/tiff", {{{0, "II*\0"sv}}}},
    {"image/tiff", {{{0, "MM\0*"sv}}}},
    {"image/jxl", {{{0, "\xff\x0a"sv}}}},
    {"image/jxl", {{{0, "\0\0\0\x0cJXL \r\n\x87\n"sv}}}},
    {"image/vnd.adobe.photoshop", {{{0, "8BPS\0\1"sv}}}},
    {"application/pdf", {{{0, "%PDF-"sv}}}},
    {"application/zip", {{{0, "PK\3\4"sv}}}},
    {"application/zip", {{{0, "PK\5\6"sv}}}},
    {"application/zip", {{{0, "PK\7\x08"sv}}}},
    {"application/gzip", {{{0, "\x1f\x8b\x08"sv}}}},
    {"application/x-bzip2", {{{0, "BZh"sv}, {4, "\x31\x41\x59\x26\x53\x59"sv}}}},
    {"application/x-bzip2", {{{0, "BZh"sv}, {4, "\x17\x72\x45\x38\x50\x90"sv}}}},
    {"application/x-xz", {{{0, "\xfd" "7zXZ\0"sv}}}},
    {"application/x-7z-compressed", {{{0, "7z\xbc\xaf\x27\x1c"sv}}}},
    {"application/zstd", {{{0, "\x28\xb5\x2f\xfd"sv}}}},
    {"application/vnd.rar", {{{0, "Rar!\x1a\x07\0"sv}}}},
    {"application/vnd.rar", {{{0, "Rar!\x1a\x07\1\0"sv}}}},
    {"application/vnd.sqlite3", {{{0, "SQLite format 3\0"sv}}}},
    {"application/wasm", {{{0, "\0asm"sv}}}},
    {"font/woff", {{{0, "wOFF"sv}, {14, "\0\0"sv}}}},
    {"font/woff2", {{{0, "wOF2"sv}, {14, "\0\0"sv}}}},
    {"font/ttf", {{{0, "\0\1\0\0\0"sv}}}},
    {"font/otf", {{{0, "OTTO\0"sv}}}},
    {"audio/mpeg", {{{0, "ID3\2\0"sv}}}},
    {"audio/mpeg", {{{0, "ID3\3\0"sv}}}},
    {"audio/mpeg", {{{0, "ID3\4\0"sv}}}},
    {"audio/mpeg", {{{0, "\xff\xfb"sv}}}},
    {"audio/mpeg", {{{0, "\xff\xf3"sv}}}},
    {"audio/mpeg", {{{0, "\xff\xf2"sv}}}},
    {"audio/aac", {{{0, "\xff\xf1"sv}}}},
    {"audio/aac", {{{0, "\xff\xf9"sv}}}},
    {"audio/ogg", {{{0, "OggS\0"sv}}}},
    {"audio/flac", {{{0, "fLaC"sv}, {5, "\0\0"sv}}}},
    {"audio/midi", {{{0, "MThd\0\0\0\x06"sv}}}},
    {"audio/mp4", {{{0, "\0"sv}, {4, "ftypM4A "sv}}}},
    {"video/quicktime", {{{0, "\0"sv}, {4, "ftypqt  "sv}}}},
    {"image/avif", {{{0, "\0"sv}, {4, "ftypavif"sv}}}},
    {"image/heic", {{{0, "\0"sv}, {4, "ftypheic"sv}}}},
    {"video/mp4", {{{0, "\0"sv}, {4, "ftyp"sv}}}},
    {"video/x-matroska", {{{0, "\x1a\x45\xdf\xa3"sv}}}},  // refined to WebM below
    {"application/x-executable", {{{0, "\x7f" "ELF"sv}}}},
};

bool matches(std::span<const uint8_t> body, const Magic& magic) {
  if (magic.bytes.empty()) return true;
  // Must come before the comparison, which reads magic.bytes.size() bytes from the offset without
  // a check of its own.
  if (body.size() < magic.offset + magic.bytes.size()) return false;
  // The cast matters where char is signed: "\x89" would be negative there and never equal the byte
  // 0x89.
  return std::equal(magic.bytes.begin(), magic.bytes.end(), body.begin() + magic.offset,
                    [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

bool starts_with(std::span<const uint8_t> body, std::string_view prefix) { return matches(body, {0, prefix}); }

bool contains(std::span<const uint8_t> body, std::string_view needle, size_t limit) {
  // Clamped to the body, so a body shorter than `limit` is searched whole. The needle must lie
  // entirely before this end.
  auto end = body.begin() + static_cast<std::ptrdiff_t>(std::min(limit, body.size()));
  return std::search(body.begin(), end, needle.begin(), needle.end(),
                     [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }) != end;
}

// A byte that does not occur in ASCII text.
bool binary_byte(uint8_t b) { return (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f') || b >= 0x7f; }

// Formats whose signature is plain ASCII: recognised only with the binary bytes that follow it.
// GIF: signature, then screen size, flags and colours; BMP: "BM", file size, four reserved zeros.
std::optional<std::string_view> sniff_ascii_headed(std::span<const uint8_t> body) {
  // 13 bytes are the 6 of the signature plus the 7 after it. A text that begins "GIF89a is a
  // format" has only printable bytes there and is not taken for an image, while a width of 1
  // stored as 01 00 is enough to match.
  if ((starts_with(body, "GIF87a") || starts_with(body, "GIF89a")) && body.size() >= 13 &&
      std::any_of(body.begin() + 6, body.begin() + 13, binary_byte)) {
    return "image/gif";
  }
  if (starts_with(body, "BM") && matches(body, {6, "\0\0\0\0"sv})) return "image/bmp";
  return std::nullopt;
}

}  // namespace

std::string_view mime_type_from_path(std::string_view path) {
  // Without a dot the whole path counts as the extension, so "css" gives text/css and "index"
  // gives text/html.
  size_t dot = path.rfind('.');
  std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
  for (const Extension& entry : kExtensions) {
    if (entry.extension == extension) return entry.mime;
  }
  return "text/html";
}

std::optional<std::string_view> sniff_mime_type(std::span<const uint8_t> body) {
  if (auto mime = sniff_ascii_headed(body)) return mime;
  for (const Signature& signature : kSignatures) {
    if (!std::all_of(signature.parts.begin(), signature.parts.end(),
                     [&](const Magic& part) { return matches(body, part); })) {
      continue;
    }
    // Both formats share the leading bytes, so the name "webm" within the first 64 bytes decides
    // between them.
    if (signature.mime == "video/x-matroska" && contains(body, "webm", 64)) return "video/webm";
    return signature.mime;
  }
  return std::nullopt;
}

std::string mime_type_for(std::span<const uint8_t> body, std::string_view path) {
  // Decided before sniffing, so an ".svg" file whose bytes start like gzip is still reported as
  // image/svg+xml.
  if (path.ends_with(".svg")) return std::string(mime_type_from_path(path));
  std::optional<std::string_view> sniffed = sniff_mime_type(body);
  if (!sniffed || *sniffed == "text/plain") return std::string(mime_type_from_path(path));
  return std::string(*sniffed);
}

}  // namespace corvel
