#pragma once
// The application name and version a WebDriver session reports for this program.
#include <string>

namespace corvel {

// Any thread, any time before the session starts; the version is "major.minor.micro" (missing
// parts count as 0).
void set_automation_application_info(std::string name, std::string version);

}  // namespace corvel
