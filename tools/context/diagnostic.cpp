/*
 * Gathers errors and warnings into one list in the order reported, and builds the text for
 * suggesting valid names. Because both severities share that list, a count passed to
 * has_errors_since must include warnings too.
 */
#include "tools/context/diagnostic.h"

#include <algorithm>
#include <numeric>

namespace corvel::context {

std::string Diagnostic::to_string() const {
  std::string out = file + ":" + std::to_string(place.line) + ":" + std::to_string(place.column) + ": " +
                    (severity == Severity::Error ? "error: " : "warning: ");
  if (!key.empty()) out += "`" + key + "`: ";
  return out + message;
}

void Diagnostics::error(const std::string& file, Place place, std::string key, std::string message) {
  all_.push_back({Diagnostic::Severity::Error, file, place, std::move(key), std::move(message)});
}

void Diagnostics::warning(const std::string& file, Place place, std::string key, std::string message) {
  all_.push_back({Diagnostic::Severity::Warning, file, place, std::move(key), std::move(message)});
}

bool Diagnostics::has_errors() const { return has_errors_since(0); }

bool Diagnostics::has_errors_since(size_t count) const {
  // Clamping keeps the start iterator in range; a count past the end leaves nothing to search and
  // gives false.
  return std::any_of(all_.begin() + static_cast<std::ptrdiff_t>(std::min(count, all_.size())), all_.end(),
                     [](const Diagnostic& d) { return d.severity == Diagnostic::Severity::Error; });
}

namespace {

// Levenshtein distance in a single row: after pass i, row[j] is the cost of turning the first i
// bytes of a into the first j of b. "widht" to "width" costs 2, as a swap counts as two edits.
size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Saved before the overwrite, since the next column needs the previous pass's value as its
      // diagonal.
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::vector<std::string> closest(std::string_view text, const std::vector<std::string>& candidates, size_t count) {
  std::vector<std::pair<size_t, size_t>> ranked;  // (distance, index)
  for (size_t i = 0; i < candidates.size(); ++i) ranked.emplace_back(edit_distance(text, candidates[i]), i);
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  // No distance limit applies, so even unrelated candidates are returned when few exist.
  for (size_t i = 0; i < ranked.size() && i < count; ++i) out.push_back(candidates[ranked[i].second]);
  return out;
}

std::string one_of(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    // Only the last name gets " or ", so two names have no comma.
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += "`" + names[i] + "`";
  }
  return out;
}

}  // namespace corvel::context
