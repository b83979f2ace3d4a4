#include "engine/bundle_type.h"

#include <array>
#include <cstddef>

// The marker itself: a named constant in read-only data that a bundler finds by its text.
extern "C" {
extern const char __CORVEL_BUNDLE_TYPE[];
[[gnu::used]] const char __CORVEL_BUNDLE_TYPE[] = "__CORVEL_BUNDLE_TYPE_VAR_APP";
}

namespace corvel {

namespace {
struct Marker {
  std::string_view text;
  BundleType type;
};
constexpr std::array<Marker, 5> kMarkers{{
    {"__CORVEL_BUNDLE_TYPE_VAR_DEB", BundleType::Deb},
    {"__CORVEL_BUNDLE_TYPE_VAR_RPM", BundleType::Rpm},
    {"__CORVEL_BUNDLE_TYPE_VAR_APP", BundleType::AppImage},
    {"__CORVEL_BUNDLE_TYPE_VAR_MSI", BundleType::Msi},
    {"__CORVEL_BUNDLE_TYPE_VAR_NSS", BundleType::Nsis},
}};
}  // namespace

std::string_view bundle_type_name(BundleType type) {
  switch (type) {
    case BundleType::Deb: return "deb";
    case BundleType::Rpm: return "rpm";
    case BundleType::AppImage: return "appimage";
    case BundleType::Msi: return "msi";
    case BundleType::Nsis: return "nsis";
    case BundleType::App: return "app";
    case BundleType::Dmg: return "dmg";
  }
  return "";
}

std::optional<BundleType> bundle_type_from_marker(std::string_view marker) {
  for (const Marker& known : kMarkers) {
    if (marker == known.text) return known.type;
  }
  return std::nullopt;
}

std::optional<BundleType> bundle_type() {
  // Read through a volatile pointer: the bytes may have been rewritten after compilation, so the
  // compiler must not fold the comparison with the text it saw.
  const volatile char* bytes = __CORVEL_BUNDLE_TYPE;
  std::array<char, sizeof("__CORVEL_BUNDLE_TYPE_VAR_APP")> copy{};
  size_t length = 0;
  while (length + 1 < copy.size() && bytes[length] != '\0') {
    copy[length] = bytes[length];
    ++length;
  }
  if (bytes[length] != '\0') return std::nullopt;  // longer than any known marker
  return bundle_type_from_marker(std::string_view(copy.data(), length));
}

}  // namespace corvel
