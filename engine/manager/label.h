#pragma once
// Window and webview labels: letters and digits of any script, and "-", "/", ":", "_".
#include <string_view>

namespace corvel {

bool is_label_valid(std::string_view label);

}  // namespace corvel
