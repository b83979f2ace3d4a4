/*
 * Parses semantic version texts and writes them back. SemVer::parse() works from the right: it
 * cuts off the build metadata, then the pre-release part, and expects exactly three numbers in
 * what is left. The helpers signal bad input with an empty optional, and parse() turns that into
 * an error that quotes the whole text. to_string() joins the same parts again.
 */
#include "engine/config/package_info.h"

#include <optional>

namespace corvel {
namespace {

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// True for an empty text, so callers test for emptiness themselves.
bool all_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// N separators give N + 1 parts, empty ones included: "1..2" gives "1", "" and "2", and an empty
// text gives one empty part. The views point into `text`.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// A numeric identifier: digits only, no leading zero, fits 64 bits.
std::optional<uint64_t> numeric(std::string_view text) {
  if (text.empty() || !all_digits(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests for overflow before it can happen. With value 1844674407370955161 a digit 5 passes and
    // yields UINT64_MAX, while a digit 6 lowers the bound to 1844674407370955160 and is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Dot-separated identifiers; pre-release numeric ones may not have leading zeros.
std::optional<std::vector<std::string>> identifiers(std::string_view text, bool pre_release) {
  std::vector<std::string> out;
  for (std::string_view part : split(text, '.')) {
    // Rejects "1.0.0-", "1.0.0-a..b" and "1.0.0+", since each leaves an empty part after the
    // split.
    if (part.empty()) return std::nullopt;
    for (char c : part) {
      if (!is_identifier_char(c)) return std::nullopt;
    }
    if (pre_release && all_digits(part) && part.size() > 1 && part[0] == '0') return std::nullopt;
    out.emplace_back(part);
  }
  return out;
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += '.';
    out += part;
  }
  return out;
}

Error invalid(std::string_view text, std::string_view reason) {
  return Error::anyhow("invalid semantic version `" + std::string(text) + "`: " + std::string(reason));
}

}  // namespace

EngineResult<SemVer> SemVer::parse(std::string_view text) {
  SemVer version;
  std::string_view rest = text;
  // The build part has to go first because it may itself contain "-": in "1.0.0+a-b" a search for
  // the dash would otherwise cut inside the metadata.
  if (const size_t plus = rest.find('+'); plus != std::string_view::npos) {
    auto build = identifiers(rest.substr(plus + 1), false);
    if (!build) return fail(invalid(text, "bad build metadata"));
    version.build = std::move(*build);
    rest = rest.substr(0, plus);
  }
  // Only the first dash separates; later ones belong to the identifiers, so "1.0.0-rc-1" has the
  // single identifier "rc-1".
  if (const size_t dash = rest.find('-'); dash != std::string_view::npos) {
    auto pre = identifiers(rest.substr(dash + 1), true);
    if (!pre) return fail(invalid(text, "bad pre-release identifiers"));
    version.pre = std::move(*pre);
    rest = rest.substr(0, dash);
  }
  const auto core = split(rest, '.');
  if (core.size() != 3) return fail(invalid(text, "expected major.minor.patch"));
  const auto major = numeric(core[0]), minor = numeric(core[1]), patch = numeric(core[2]);
  if (!major || !minor || !patch) return fail(invalid(text, "bad version number"));
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

std::string SemVer::to_string() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) out += "-" + join(pre);
  if (!build.empty()) out += "+" + join(build);
  return out;
}

}  // namespace corvel
