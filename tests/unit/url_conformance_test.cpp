// Every parse case of the web-platform-tests URL data, read by the engine's URL reader.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/url/url.h"

namespace corvel {
namespace {

using nlohmann::json;

// Cases the reader is known to read differently, by input and base, with the reason.
const std::map<std::pair<std::string, std::string>, std::string>& known_differences() {
  static const std::map<std::pair<std::string, std::string>, std::string> cases = {};
  return cases;
}

// What differs between the case and the reader's result; empty when the case passes.
std::string difference(const json& c) {
  const std::string input = c.at("input").get<std::string>();
  std::optional<Url> base;
  if (!c.at("base").is_null()) {
    auto parsed = parse_url(c.at("base").get<std::string>());
    if (parsed) base = std::move(*parsed);
    else if (!c.value("failure", false)) return "the base does not parse: " + describe(parsed.error());
  }
  auto url = parse_url(input, base ? &*base : nullptr);
  if (c.value("failure", false)) return url ? "parses as " + url->href() + ", expected a failure" : "";
  if (!url) return "fails (" + describe(url.error()) + ")";
  const std::pair<const char*, std::string> got[] = {
      {"href", url->href()},         {"protocol", url->protocol()}, {"username", url->username},
      {"password", url->password},   {"host", url->host_text()},    {"hostname", url->hostname()},
      {"port", url->port_text()},    {"pathname", url->pathname()}, {"search", url->search()},
      {"hash", url->hash()},         {"origin", url->origin()},
  };
  std::string out;
  for (const auto& [key, value] : got) {
    if (!c.contains(key)) continue;
    const std::string expected = c.at(key).get<std::string>();
    if (value != expected) out += std::string(key) + " is \"" + value + "\", expected \"" + expected + "\"; ";
  }
  return out;
}

TEST(UrlConformance, EveryParseCaseOfTheWebPlatformTests) {
  std::ifstream file(CORVEL_URL_TEST_DATA);
  ASSERT_TRUE(file) << "cannot read " << CORVEL_URL_TEST_DATA;
  const json data = json::parse(file);
  size_t total = 0, passed = 0, known = 0;
  std::set<std::pair<std::string, std::string>> seen_known;
  for (const json& c : data) {
    if (!c.is_object()) continue;  // comments
    ++total;
    const std::string base = c.at("base").is_null() ? "" : c.at("base").get<std::string>();
    const auto key = std::make_pair(c.at("input").get<std::string>(), base);
    const std::string diff = difference(c);
    const auto listed = known_differences().find(key);
    if (diff.empty()) {
      ++passed;
      EXPECT_EQ(listed, known_differences().end()) << "listed as differing but passes: " << key.first;
      continue;
    }
    if (listed != known_differences().end()) {
      ++known;
      seen_known.insert(key);
      continue;
    }
    ADD_FAILURE() << "input \"" << key.first << "\" base \"" << base << "\": " << diff;
  }
  std::cout << "URL parse cases: " << passed << " of " << total << " pass, " << known << " listed as differing\n";
  EXPECT_EQ(total, 891u);
  EXPECT_EQ(seen_known.size(), known_differences().size()) << "a listed case is not in the data";
}

}  // namespace
}  // namespace corvel
