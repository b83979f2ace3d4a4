/*
 * Turns the configured extra headers into name and value pairs. entries() walks a fixed table that
 * ties each header name to one optional member, skips the unset ones and has to_header_value()
 * flatten each remaining value, be it a text, a list or a list of pairs, into one string.
 */
#include "engine/config/header_config.h"

namespace corvel {
namespace {

// `write` appends one part to `out`. The separator goes in only when `out` already holds text, so
// the first part gets none in front.
template <class Parts, class Write>
std::string join(const Parts& parts, std::string_view separator, Write write) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += separator;
    write(out, part);
  }
  return out;
}

}  // namespace

std::string HeaderSource::to_header_value() const {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* list = std::get_if<std::vector<std::string>>(&value)) {
    return join(*list, ", ", [](std::string& out, const std::string& item) { out += item; });
  }
  // The one alternative left after the two checks above. Pairs keep their stored order: ("a",
  // "1"), ("b", "2") becomes "a 1; b 2".
  const auto& map = std::get<std::vector<std::pair<std::string, std::string>>>(value);
  return join(map, "; ", [](std::string& out, const auto& entry) { out += entry.first + " " + entry.second; });
}

std::vector<std::pair<std::string, std::string>> HeaderConfig::entries() const {
  // Points at the members, so no HeaderSource is copied; row order is output order.
  const std::pair<const char*, const std::optional<HeaderSource>*> table[] = {
      {"Access-Control-Allow-Credentials", &access_control_allow_credentials},
      {"Access-Control-Allow-Headers", &access_control_allow_headers},
      {"Access-Control-Allow-Methods", &access_control_allow_methods},
      {"Access-Control-Expose-Headers", &access_control_expose_headers},
      {"Access-Control-Max-Age", &access_control_max_age},
      {"Cross-Origin-Embedder-Policy", &cross_origin_embedder_policy},
      {"Cross-Origin-Opener-Policy", &cross_origin_opener_policy},
      {"Cross-Origin-Resource-Policy", &cross_origin_resource_policy},
      {"Permissions-Policy", &permissions_policy},
      {"Service-Worker-Allowed", &service_worker_allowed},
      {"Timing-Allow-Origin", &timing_allow_origin},
      {"X-Content-Type-Options", &x_content_type_options},
      {"Corvel-Custom-Header", &corvel_custom_header},
  };
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [name, source] : table) {
    if (*source) out.emplace_back(name, (*source)->to_header_value());
  }
  return out;
}

}  // namespace corvel
