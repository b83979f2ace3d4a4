#pragma once
// The package format the executable was bundled as. Packaging tools rewrite the marker's bytes
// in the executable's read-only data; the engine only reads it.
#include <optional>
#include <string_view>

namespace corvel {

enum class BundleType { Deb = 0, Rpm = 1, AppImage = 2, Msi = 3, Nsis = 4, App = 5, Dmg = 6 };

std::string_view bundle_type_name(BundleType type);
// The format named by the marker, compared whole; nothing for any other marker value.
std::optional<BundleType> bundle_type_from_marker(std::string_view marker);
// The format of this executable.
std::optional<BundleType> bundle_type();

}  // namespace corvel
