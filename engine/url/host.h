#pragma once
// The host of a URL: a domain, an IPv4 or IPv6 address, an opaque host (the host of a URL whose
// scheme is not special), or empty ("file:///x").
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/result.h"

namespace corvel {

enum class HostKind { Domain, Ipv4, Ipv6, Opaque, Empty };

enum class HostError {
  ForbiddenCodePoint,  // a space, "<", "^", a control ... where a host cannot hold it
  InvalidDomain,       // refused by international domain name processing, or empty after it
  InvalidIpv4,         // "1.2.3.256", "0x100000000", or a last label that is a number but no address
  InvalidIpv6,         // "[::1", "[1:2:3:4:5:6:7:8:9]", ...
};

struct Host {
  HostKind kind = HostKind::Empty;
  std::string text;  // serialised: lower-case ASCII domain, dotted IPv4, "[...]" IPv6, encoded opaque host

  bool operator==(const Host&) const = default;
};

std::string_view describe(HostError error);

// `input` is the host text as the URL writes it (percent-encoded, UTF-8). An opaque host is read
// for schemes that are not special.
Result<Host, HostError> parse_host(std::string_view input, bool opaque);

}  // namespace corvel
