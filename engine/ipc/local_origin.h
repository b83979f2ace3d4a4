#pragma once
// Whether an invoke comes from a page the application serves itself (local) or from elsewhere.
#include <functional>
#include <string>
#include <string_view>

namespace corvel {

struct Config;

// The frontend URL when the frontend is given as an absolute URL, else the asset origin.
std::string application_url(const Config& config);

// Local when `url` is on the asset origin, shares scheme, host and port with the application
// URL, or uses one of the application's own custom schemes.
bool is_local_url(std::string_view url, std::string_view application_url,
                  const std::function<bool(std::string_view scheme)>& is_app_scheme);

}  // namespace corvel
