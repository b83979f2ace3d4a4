// What the opener takes from pages and configuration: addresses (only listed schemes pass, as
// their serialisation), settings, and paths against path scopes. The input holds two texts split
// at the first NUL: an address or path, and a scope pattern.
#include "engine/plugins/opener/opener_settings.h"
#include "engine/scope/path_scope.h"
#include "engine/url/url.h"
#include "fuzz/fuzz_json.h"
#include "fuzz/fuzz_split.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [first_text, second_text] = corvel_fuzz::split_at_nul(data, size);
  const std::string first(first_text), second(second_text);
  const corvel::OpenerSettings settings;
  if (auto url = corvel::openable_url(first, settings)) {
    auto parsed = corvel::parse_url(*url);
    if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https" && parsed->scheme != "mailto")) __builtin_trap();
  }
  if (auto value = corvel_fuzz::page_json(data, first_text.size())) (void)corvel::read_opener_settings(*value);
  // A pattern never admits a path that is not absolute, and a denied pattern always wins.
  if (auto pattern = corvel::resolve_scope_pattern(second, nullptr)) {
    (void)corvel::path_matches(*pattern, first);
    if (corvel::scope_admits({*pattern}, {*pattern}, nullptr, first)) __builtin_trap();
  }
  if (first.find('\0') == std::string::npos && !first.empty() && first.front() == '/') {
    corvel::GrantedPaths granted;
    granted.grant_folder(first);
    if (!granted.admits(first)) __builtin_trap();
  }
  return 0;
}
