// The `ipc` scheme request parser: method, URL, headers and body as a page may send them.
// Input in the shape of HTTP: "METHOD URI\n", header lines "Name: value\n", an empty line, the body.
#include <string>
#include <string_view>

#include "engine/ipc/request_parser.h"

namespace {

std::string_view take_line(std::string_view& rest) {
  const size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  corvel::HttpRequest request;
  const std::string_view start = take_line(rest);
  const size_t space = start.find(' ');
  request.method = std::string(start.substr(0, space));
  if (space != std::string_view::npos) request.uri = std::string(start.substr(space + 1));
  for (std::string_view line = take_line(rest); !line.empty(); line = take_line(rest)) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) continue;
    std::string_view value = line.substr(colon + 1);
    if (value.starts_with(' ')) value.remove_prefix(1);
    // The runtime refuses NULs and carriage returns in header values before this parser runs.
    if (value.find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos) continue;
    request.headers.append(line.substr(0, colon), value);
  }
  request.body.assign(rest.begin(), rest.end());
  (void)corvel::command_from_uri(request.uri);
  auto parsed = corvel::parse_invoke_request(std::move(request));
  if (parsed && !parsed->body.is_raw()) {
    (void)parsed->body.json().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return 0;
}
