#include "runtime/certificates/certificate_choices.h"

#include <glib.h>

#include <cstdlib>

namespace corvel {
namespace {

constexpr const char* kFileName = "client-certificates";

bool has_control_characters(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace

bool is_certificate_site(std::string_view site) {
  const size_t colon = site.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == site.size()) return false;
  std::string_view port = site.substr(colon + 1);
  if (port.size() > 5) return false;
  unsigned value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + unsigned(c - '0');
  }
  if (value == 0 || value > 65535) return false;
  std::string_view host = site.substr(0, colon);
  for (char c : host)
    if (c == '/' || c == '?' || c == '#' || c == '@' || c == ' ') return false;
  return !has_control_characters(host);
}

bool is_certificate_reference(std::string_view reference) {
  if (reference.empty() || has_control_characters(reference)) return false;
  return reference.substr(0, 7) == "pkcs11:" || reference.front() == '/';
}

CertificateChoices parse_certificate_choices(std::string_view text) {
  CertificateChoices choices;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    std::string_view site = line.substr(0, tab), reference = line.substr(tab + 1);
    if (is_certificate_site(site) && is_certificate_reference(reference))
      choices[std::string(site)] = std::string(reference);
  }
  return choices;
}

std::string format_certificate_choices(const CertificateChoices& choices) {
  std::string text;
  for (const auto& [site, reference] : choices) {
    if (!is_certificate_site(site) || !is_certificate_reference(reference)) continue;
    text += site + "\t" + reference + "\n";
  }
  return text;
}

CertificateChoices read_certificate_choices(const std::filesystem::path& data_directory) {
  gchar* text = nullptr;
  gsize size = 0;
  if (!g_file_get_contents((data_directory / kFileName).c_str(), &text, &size, nullptr)) return {};
  CertificateChoices choices = parse_certificate_choices(std::string_view(text, size));
  g_free(text);
  return choices;
}

bool write_certificate_choices(const std::filesystem::path& data_directory, const CertificateChoices& choices,
                               std::string& error) {
  if (g_mkdir_with_parents(data_directory.c_str(), 0700) != 0) {
    error = "cannot make " + data_directory.string();
    return false;
  }
  const std::string text = format_certificate_choices(choices);
  GError* failure = nullptr;
  if (!g_file_set_contents_full((data_directory / kFileName).c_str(), text.data(), gssize(text.size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, &failure)) {
    error = failure->message;
    g_error_free(failure);
    return false;
  }
  return true;
}

}  // namespace corvel
