#pragma once
// URLs read as browsers read them: the parse, the record it gives and its serialisations.
// `parse_url` is a pure function of its bytes (and an optional base), so any text, however
// malformed, gives either a URL record or a `UrlError`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/url/host.h"
#include "runtime/result.h"

namespace corvel {

enum class UrlError {
  RelativeWithoutBase,     // no scheme, and no base to resolve the text against
  RelativeWithOpaqueBase,  // no scheme, and the base has an opaque path ("mailto:x")
  EmptyHost,               // a scheme that needs a host has none ("http://", "http://user@/")
  InvalidHost,             // see `HostError`
  InvalidPort,             // not digits, or above 65535
};

struct UrlFailure {
  UrlError error;
  std::optional<HostError> host;  // with InvalidHost
  bool operator==(const UrlFailure&) const = default;
};

// "relative URL without a base", "invalid port number", ...
std::string describe(const UrlFailure& failure);

struct Url {
  std::string scheme;  // lower case, without ":"
  std::string username;
  std::string password;
  std::optional<Host> host;  // none: the URL has no authority
  std::optional<uint16_t> port;  // none: not written, or the scheme's default
  std::vector<std::string> path;  // segments of a hierarchical path
  std::optional<std::string> opaque_path;  // "a@b" of "mailto:a@b"; the segments are unused then
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  bool special() const;
  bool has_opaque_path() const { return opaque_path.has_value(); }
  bool has_credentials() const { return !username.empty() || !password.empty(); }

  // The serialisation, and the components as a page's URL object names them.
  std::string href() const;
  std::string protocol() const;  // "https:"
  std::string host_text() const;  // hostname, then ":port" when there is one
  std::string hostname() const;
  std::string port_text() const;
  std::string pathname() const;
  std::string search() const;  // "" or "?" + query
  std::string hash() const;    // "" or "#" + fragment

  // The origin's serialisation: "https://example.com:8443" for the schemes whose URLs share an
  // origin by scheme, host and port (http, https, ws, wss, ftp, and blob URLs of http and https
  // URLs); "null" for every other URL, whose origin is opaque.
  std::string origin() const;
  bool has_tuple_origin() const;

  bool operator==(const Url&) const = default;
};

using UrlResult = Result<Url, UrlFailure>;

// `input` against `base` when given. Invalid UTF-8 reads as U+FFFD, as a browser decodes it.
UrlResult parse_url(std::string_view input, const Url* base = nullptr);

}  // namespace corvel
