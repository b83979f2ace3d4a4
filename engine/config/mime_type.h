#pragma once
// MIME types of served assets: sniffed from binary content, else chosen by the file extension.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace corvel {

// The type for the extension of `path` (text after the last "."); "text/html" when not known.
std::string_view mime_type_from_path(std::string_view path);

// The type of a well-known binary format recognised by its leading bytes. Text is never recognised.
std::optional<std::string_view> sniff_mime_type(std::span<const uint8_t> body);

// ".svg" paths by extension; otherwise the sniffed type, falling back to the extension.
std::string mime_type_for(std::span<const uint8_t> body, std::string_view path);

}  // namespace corvel
