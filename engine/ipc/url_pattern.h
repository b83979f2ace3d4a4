#pragma once
// URL patterns as access entries name remote pages: "https://auth.example.com/*",
// "http://127.0.0.1:*/*", "https://*.example.com/login/:id". Each of the eight URL components is
// literal text, "*" wildcards and ":name" groups; a component the pattern text does not give
// matches anything. Groups with custom regular expressions, "{...}" groups and the "?", "+", "*"
// modifiers are refused when the pattern is parsed.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/error.h"

typedef struct _GRegex GRegex;

namespace corvel {

enum class UrlPart : size_t { Protocol, Username, Password, Hostname, Port, Pathname, Search, Hash };
inline constexpr size_t kUrlPartCount = 8;

// A URL split the way patterns compare it: lower-case protocol and hostname, no default port,
// percent-encoded texts, the empty text for an absent part, "/" for an empty hierarchical path.
struct UrlComponents {
  std::array<std::string, kUrlPartCount> parts;

  // Nothing when the text is not an absolute URL.
  static std::optional<UrlComponents> parse(std::string_view url);
  const std::string& operator[](UrlPart part) const { return parts[static_cast<size_t>(part)]; }
};

class UrlPattern {
 public:
  static EngineResult<UrlPattern> parse(std::string_view text);

  // False for a text that is not an absolute URL.
  bool test(std::string_view url) const;
  bool test(const UrlComponents& url) const;

  const std::string& source() const { return source_; }
  // The component's pattern text after defaults, e.g. "*" for a search the text does not give.
  const std::string& component(UrlPart part) const { return components_[static_cast<size_t>(part)].pattern; }

 private:
  struct Component {
    std::string pattern;
    std::shared_ptr<GRegex> regex;  // anchored at both ends; shared by copies of the pattern
  };

  std::string source_;
  std::array<Component, kUrlPartCount> components_;
};

}  // namespace corvel
