#pragma once
// Addresses as logs show them.
#include <string>
#include <string_view>

namespace corvel {

// Without user information, query and fragment, which may carry secrets (passwords, sign-in
// codes, tokens).
std::string address_for_log(std::string_view text);

}  // namespace corvel
