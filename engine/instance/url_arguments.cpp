#include "engine/instance/url_arguments.h"

#include "engine/url/url.h"

namespace corvel {

std::vector<std::string> url_arguments(const std::vector<std::string>& args) {
  std::vector<std::string> urls;
  // No URL starts with "-" (a scheme starts with a letter), so options never read as links.
  for (size_t i = 1; i < args.size(); ++i) {
    if (parse_url(args[i]).ok()) urls.push_back(args[i]);
  }
  return urls;
}

}  // namespace corvel
