/*
 * Checks which MIME type is chosen for a response body and its path. `mime_type_for` takes both,
 * and its table shows the order of decision: an `.svg` path first, then a recognised binary
 * signature, then the extension, and HTML when none of these decides. `sniff_mime_type` looks at
 * the bytes alone and must find nothing in text. Bodies are held as strings and pass through
 * `bytes` to become the vector that both functions take.
 */
#include "engine/config/mime_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvel {
namespace {

using namespace std::string_literals;

// A body that contains zero bytes needs the `s` suffix on its literal. Converted from a plain
// literal, the string would end at the first zero.
struct Case {
  std::string body;
  std::string path;
  std::string expected;
};

// Each char becomes one unsigned byte, so `\xff` arrives as 255 whether or not char is signed.
std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A dot counts only in the last path segment: `v1.2/page` has no extension and falls back to HTML.
TEST(MimeType, ChoosesFromContentThenExtension) {
  // The literal holds 16 bytes: the 8-byte signature, a 4-byte length and the chunk name. Without
  // the suffix the three zeros of the length would cut it to the first 8.
  const std::string png = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s;
  // Some literals are split, as in `"\xfd" "7zXZ"` and `"\0\0\0\x20" "ftypisom"`. A hex escape
  // takes in every hex digit that follows, so the 7 or the f would otherwise become part of the
  // escape.
  const Case cases[] = {
      // The extension table, with text bodies that sniff as nothing.
      {"a", "style.css", "text/css"},
      {"a", "style.less", "text/css"},
      {"a", "style.sass", "text/css"},
      {"a", "style.styl", "text/css"},
      {"a,b", "table.csv", "text/csv"},
      {"<p>", "page.html", "text/html"},
      {"a", "favicon.ico", "image/vnd.microsoft.icon"},
      {"let a", "app.js", "text/javascript"},
      {"let a", "app.mjs", "text/javascript"},
      {"{}", "data.json", "application/json"},
      {"{}", "data.jsonld", "application/ld+json"},
      {"a", "clip.mp4", "video/mp4"},
      {"a", "blob.bin", "application/octet-stream"},
      {"{\\rtf1", "doc.rtf", "application/rtf"},
      {"<svg/>", "logo.svg", "image/svg+xml"},
      {"hello", "notes.txt", "text/plain"},
      // Unknown, missing, empty and differently cased extensions are HTML.
      {"a", "archive.tar", "text/html"},
      {"a", "README", "text/html"},
      {"a", "trailing.", "text/html"},
      {"a", "APP.JS", "text/html"},
      {"a", "v1.2/page", "text/html"},
      {"", "", "text/html"},
      // Sniffed binary formats win over the extension...
      {png, "picture.txt", "image/png"},
      {"\xff\xd8\xff\xe0\0\x10JFIF"s, "photo", "image/jpeg"},
      {"GIF89a\x01\0\x01\0\x80\0\0"s, "anim.js", "image/gif"},
      {"RIFF\x24\0\0\0WEBPVP8 "s, "x", "image/webp"},
      {"RIFF\x24\0\0\0WAVEfmt "s, "x", "audio/wav"},
      {"RIFF\x24\0\0\0AVI LIST"s, "x", "video/x-msvideo"},
      {"BM\x3e\0\0\0\0\0\0\0\x3e\0\0\0"s, "x", "image/bmp"},
      {"\0\0\1\0\1\0\x10\x10"s, "x", "image/vnd.microsoft.icon"},
      {"II*\0\x08\0\0\0"s, "x", "image/tiff"},
      {"MM\0*\0\0\0\x08"s, "x", "image/tiff"},
      {"%PDF-1.7\n%\xe2\xe3"s, "x", "application/pdf"},
      {"PK\3\4\x14\0"s, "x", "application/zip"},
      {"\x1f\x8b\x08\0\0\0"s, "bundle.js", "application/gzip"},
      {"BZh91AY&SY\0"s, "x", "application/x-bzip2"},
      {"\xfd" "7zXZ\0\0"s, "x", "application/x-xz"},
      {"7z\xbc\xaf\x27\x1c\0\4"s, "x", "application/x-7z-compressed"},
      {"Rar!\x1a\x07\1\0"s, "x", "application/vnd.rar"},
      {"\0asm\1\0\0\0"s, "x", "application/wasm"},
      {"wOFF\0\1\0\0\0\0\x10\0\0\x0c\0\0"s, "x", "font/woff"},
      {"wOF2\0\1\0\0\0\0\x10\0\0\x0c\0\0"s, "x", "font/woff2"},
      {"\0\1\0\0\0\x0c\0\x80"s, "x", "font/ttf"},
      {"OTTO\0\x0c\0\x80"s, "x", "font/otf"},
      {"ID3\3\0\0\0\0\0\0"s, "x", "audio/mpeg"},
      {"\xff\xfb\x90\x64"s, "x", "audio/mpeg"},
      {"OggS\0\2\0\0"s, "x", "audio/ogg"},
      {"fLaC\0\0\0\x22"s, "x", "audio/flac"},
      {"\0\0\0\x20" "ftypisom\0\0\2\0"s, "x", "video/mp4"},
      {"\x1a\x45\xdf\xa3\x9f\x42\x86\x81\x01\x42\x82\x84webm"s, "x", "video/webm"},
      {"\x1a\x45\xdf\xa3\xa3\x42\x86\x81\x01\x42\x82\x88matroska"s, "x", "video/x-matroska"},
      // ...except for SVG paths.
      {png, "icon.svg", "image/svg+xml"},
      // Text that merely begins like an ASCII-headed signature is not sniffed.
      {"GIF89a is a picture format", "a.txt", "text/plain"},
      {"BMW cars", "a.css", "text/css"},
      {"wOFF and wOF2 are font formats", "a.js", "text/javascript"},
      {"OggS text", "a.txt", "text/plain"},
      {"ID3 tags", "a.txt", "text/plain"},
      {"fLaC is lossless", "a.txt", "text/plain"},
      {"OTTO the cat", "a.txt", "text/plain"},
      {"BZh9 text", "a.txt", "text/plain"},
      {"RIFF text WEBP", "a.txt", "text/plain"},
      {"Rar!", "a.txt", "text/plain"},
      // Truncated signatures do not match.
      {"\x89PNG"s, "a.txt", "text/plain"},
      {"PK"s, "a.json", "application/json"},
  };
  for (const Case& c : cases) {
    // Many sniffing rows share the path `x`, so on a failure the expected type in the message
    // tells them apart.
    EXPECT_EQ(mime_type_for(bytes(c.body), c.path), c.expected) << "path " << c.path;
  }
}

// These texts start with characters that could be taken for a format mark, such as `%!`, `#!` or a
// UTF-8 byte order mark. They must give no value, so that `mime_type_for` goes on to the
// extension.
TEST(MimeType, SniffingNeverRecognisesText) {
  for (const char* text : {"<!doctype html>", "{\"a\":1}", "hello world", "%!PS-Adobe", "#!/bin/sh", "\xef\xbb\xbf<svg>"}) {
    std::string body(text);
    EXPECT_FALSE(sniff_mime_type(bytes(body)).has_value()) << body;
  }
}

}  // namespace
}  // namespace corvel
