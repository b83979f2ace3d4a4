#include "engine/instance/instance_name.h"

#include <glib.h>

#include <sstream>

namespace corvel {
namespace {

// Bus names are at most 255 characters; the digest and its element take 22.
constexpr size_t kIdentifierRoom = 200;

bool name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Elements of letters, digits, "_" and "-", none empty, none starting with a digit.
std::string name_elements(const std::string& identifier) {
  std::string name;
  std::istringstream parts(identifier);
  for (std::string part; std::getline(parts, part, '.');) {
    if (part.empty()) continue;
    for (char& c : part) {
      if (!name_character(c)) c = '_';
    }
    if (part[0] >= '0' && part[0] <= '9') part.insert(0, "_");
    if (name.size() + part.size() + 1 > kIdentifierRoom) break;
    if (!name.empty()) name += '.';
    name += part;
  }
  return name.empty() ? "corvel" : name;
}

std::string directory_text(const std::filesystem::path& directory) {
  std::filesystem::path normal = std::filesystem::absolute(directory).lexically_normal();
  std::string text = normal.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

std::string instance_bus_name(const std::string& identifier, const std::filesystem::path& data_directory) {
  std::string directory = directory_text(data_directory);
  gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, directory.c_str(), -1);
  std::string name = name_elements(identifier) + ".instance_" + std::string(digest, 12);
  g_free(digest);
  return name;
}

}  // namespace corvel
