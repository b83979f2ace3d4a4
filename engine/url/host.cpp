/*
 * Turns the host text of a URL into a typed, serialised Host or an error. Brackets mean IPv6, an
 * opaque host is checked and encoded, and other text is percent-decoded and mapped to ASCII before
 * its last label decides between IPv4 and domain. Addresses are parsed to numbers and written out
 * again, so different spellings of one address give the same text. The address parsers fail with
 * an empty optional, which parse_host turns into the matching HostError.
 */
#include "engine/url/host.h"

#include <array>
#include <optional>
#include <vector>

#include "engine/url/domain_to_ascii.h"
#include "engine/url/percent_encoding.h"
#include "engine/url/utf8.h"

namespace corvel {
namespace {

using Ipv6 = std::array<uint16_t, 8>;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  // Callers check is_hex first; setting bit 0x20 folds "A" to "F" onto lower case.
  return (c | 0x20) - 'a' + 10;
}

bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

// Stricter than for opaque hosts. The text is already percent-decoded here, so a "%" in it is a
// literal character, not an escape.
bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// Yields at least one part, empty for empty text, so callers may use back() unchecked. The parts
// point into text and must not outlive it.
std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

// One dotted part: decimal, "0x" hex or "0" octal. Values past 2^32 saturate; they fail anyway.
std::optional<uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  uint64_t value = 0;
  for (char c : part) {
    int digit = -1;
    if (radix == 16 && is_hex(c)) digit = hex_value(c);
    if (radix == 10 && is_digit(c)) digit = c - '0';
    if (radix == 8 && c >= '0' && c <= '7') digit = c - '0';
    if (digit < 0) return std::nullopt;
    value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
    // Clamping at each digit keeps the next multiplication, by at most 16, far from overflow, and
    // 2^33 still exceeds every limit in parse_ipv4.
    if (value > (uint64_t{1} << 33)) value = uint64_t{1} << 33;
  }
  return value;
}

// Whether the last label is a number, which makes the whole host an IPv4 address (or a failure).
bool ends_in_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_on_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty()) {
    bool digits = true;
    for (char c : last) digits = digits && is_digit(c);
    if (digits) return true;
  }
  return ipv4_number(last).has_value();
}

std::optional<uint32_t> parse_ipv4(std::string_view input) {
  std::vector<std::string_view> parts = split_on_dots(input);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<uint64_t> numbers;
  for (std::string_view part : parts) {
    auto number = ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const uint64_t last = numbers.back();
  // The last number fills all the bytes the others leave: with two parts the limit is 2^24, so
  // "1.258" gives 1.0.1.2.
  if (last >= (uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  uint64_t address = last;
  for (size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<uint32_t>(address);
}

std::string serialize_ipv4(uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) out += '.';
  }
  return out;
}

std::optional<Ipv6> parse_ipv6(std::string_view input) {
  Ipv6 address{};
  size_t piece = 0;
  std::optional<size_t> compress;
  size_t p = 0;
  const auto at = [&](size_t i) { return i < input.size() ? input[i] : '\0'; };
  const auto end = [&] { return p >= input.size(); };
  if (at(p) == ':' && !end()) {
    if (at(p + 1) != ':' || p + 1 >= input.size()) return std::nullopt;
    p += 2;
    // The "::" itself takes one piece, left at zero; compress is the index just after it.
    compress = ++piece;
  }
  while (!end()) {
    if (piece == 8) return std::nullopt;
    if (input[p] == ':') {
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    size_t length = 0;
    while (length < 4 && !end() && is_hex(input[p])) {
      value = value * 16 + static_cast<unsigned>(hex_value(input[p]));
      ++p;
      ++length;
    }
    if (!end() && input[p] == '.') {
      if (length == 0) return std::nullopt;
      // The digits were read as hex, but a dot makes them decimal, so they are read again. The
      // dotted form fills two pieces, hence at most six before it.
      p -= length;
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (!end()) {
        std::optional<unsigned> part;
        if (numbers_seen > 0) {
          if (input[p] == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (end() || !is_digit(input[p])) return std::nullopt;
        while (!end() && is_digit(input[p])) {
          const unsigned number = static_cast<unsigned>(input[p] - '0');
          if (!part) {
            part = number;
          } else if (*part == 0) {
            // A leading zero, as in "01", is refused; a lone "0" passes.
            return std::nullopt;
          } else {
            part = *part * 10 + number;
          }
          if (*part > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<uint16_t>(address[piece] * 0x100 + *part);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (!end() && input[p] == ':') {
      ++p;
      // A single colon at the end lacks its piece. "1::" passes this check, since its second colon
      // is still unread.
      if (end()) return std::nullopt;
    } else if (!end()) {
      return std::nullopt;
    }
    address[piece] = static_cast<uint16_t>(value);
    ++piece;
  }
  if (compress) {
    // Pieces read after the "::" move to the end, last one first, and zeros take their place. For
    // "::1", compress is 1 and piece is 2, so one swap moves the 1 from index 1 to index 7.
    size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6& address) {
  // The first longest run of two or more zero pieces is written as "::".
  std::optional<size_t> compress;
  size_t best = 1;
  for (size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    size_t run = 0;
    while (i + run < 8 && address[i + run] == 0) ++run;
    if (run > best) {
      best = run;
      compress = i;
    }
    i += run;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "[";
  for (size_t i = 0; i < 8; ++i) {
    if (compress && i == *compress) {
      // After a non-zero piece its own colon is already written, so one more completes the "::";
      // at the start both are needed.
      out += i == 0 ? "::" : ":";
      i += best - 1;
      continue;
    }
    const uint16_t piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      // Drops leading zeros but keeps the last digit, so a zero piece is written "0".
      if (digit != 0 || started || shift == 0) {
        out += kHex[digit];
        started = true;
      }
    }
    if (i != 7) out += ':';
  }
  return out + "]";
}

// Nothing is decoded: "%" is allowed here, so existing escapes stay as written. Empty input gives
// an opaque host with empty text.
Result<Host, HostError> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) return fail(HostError::ForbiddenCodePoint);
  }
  return Host{HostKind::Opaque, percent_encode(input, EncodeSet::C0Control)};
}

}  // namespace

std::string_view describe(HostError error) {
  switch (error) {
    case HostError::ForbiddenCodePoint: return "invalid domain character";
    case HostError::InvalidDomain: return "invalid international domain name";
    case HostError::InvalidIpv4: return "invalid IPv4 address";
    case HostError::InvalidIpv6: return "invalid IPv6 address";
  }
  return "invalid host";
}

Result<Host, HostError> parse_host(std::string_view input, bool opaque) {
  if (input.starts_with('[')) {
    if (!input.ends_with(']') || input.size() < 2) return fail(HostError::InvalidIpv6);
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return fail(HostError::InvalidIpv6);
    return Host{HostKind::Ipv6, serialize_ipv6(*address)};
  }
  if (opaque) return parse_opaque_host(input);
  // Decoding can produce bytes that are not UTF-8, while domain_to_ascii requires valid UTF-8.
  const std::string domain = valid_utf8(percent_decode(input));
  auto ascii = domain_to_ascii(domain);
  if (!ascii || ascii->empty()) return fail(HostError::InvalidDomain);
  // Checked after decoding, which can bring in a forbidden character: "a%2Fb" shows its slash only
  // now.
  for (char c : *ascii) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return fail(HostError::ForbiddenCodePoint);
  }
  if (ends_in_number(*ascii)) {
    auto address = parse_ipv4(*ascii);
    if (!address) return fail(HostError::InvalidIpv4);
    return Host{HostKind::Ipv4, serialize_ipv4(*address)};
  }
  return Host{HostKind::Domain, std::move(*ascii)};
}

}  // namespace corvel
