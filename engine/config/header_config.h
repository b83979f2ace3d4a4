#pragma once
// Extra response headers configured for the asset scheme.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace corvel {

struct HeaderSource {
  // A text used as is; a list joined with ", "; or a map written as "name value" joined with "; ".
  std::variant<std::string, std::vector<std::string>, std::vector<std::pair<std::string, std::string>>> value;
  std::string to_header_value() const;
};

struct HeaderConfig {
  std::optional<HeaderSource> access_control_allow_credentials;
  std::optional<HeaderSource> access_control_allow_headers;
  std::optional<HeaderSource> access_control_allow_methods;
  std::optional<HeaderSource> access_control_expose_headers;
  std::optional<HeaderSource> access_control_max_age;
  std::optional<HeaderSource> cross_origin_embedder_policy;
  std::optional<HeaderSource> cross_origin_opener_policy;
  std::optional<HeaderSource> cross_origin_resource_policy;
  std::optional<HeaderSource> permissions_policy;
  std::optional<HeaderSource> service_worker_allowed;
  std::optional<HeaderSource> timing_allow_origin;
  std::optional<HeaderSource> x_content_type_options;
  std::optional<HeaderSource> corvel_custom_header;
  // (header name, value) for every configured header, in the fixed order above.
  std::vector<std::pair<std::string, std::string>> entries() const;
};

}  // namespace corvel
