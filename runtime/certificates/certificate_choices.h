#pragma once
// The certificates the user asked to be remembered, one per site: a text file in the
// application's data directory, a line per site, "host:port", a tab, and where the certificate
// is (a PKCS#11 URI or a file's absolute path). Keys and PINs never go there. The file is read
// as outside input: lines that are not of that form are dropped, and the rest is kept.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace corvel {

using CertificateChoices = std::map<std::string, std::string>;  // site -> reference

// Whether a site ("host:port") and a reference can stand in the file.
bool is_certificate_site(std::string_view site);
bool is_certificate_reference(std::string_view reference);

CertificateChoices parse_certificate_choices(std::string_view text);
std::string format_certificate_choices(const CertificateChoices& choices);

// The file in `data_directory`; an unreadable or missing file holds no choices.
CertificateChoices read_certificate_choices(const std::filesystem::path& data_directory);
// Replaces the file (written beside it, then renamed); false with `error` set when it could not.
bool write_certificate_choices(const std::filesystem::path& data_directory, const CertificateChoices& choices,
                               std::string& error);

}  // namespace corvel
