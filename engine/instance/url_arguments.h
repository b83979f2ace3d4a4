#pragma once
// The links among a launch's arguments.
#include <string>
#include <vector>

namespace corvel {

// The arguments after the program path that are absolute URLs ("scheme:..."), in order; options
// and file paths are not links.
std::vector<std::string> url_arguments(const std::vector<std::string>& args);

}  // namespace corvel
