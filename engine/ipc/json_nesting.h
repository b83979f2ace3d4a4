#pragma once
// A bound on how deeply page-sent JSON may nest. Copying, comparing and writing JSON values
// recurse once per level, so a body of a few hundred kilobytes nested tens of thousands deep would
// overflow the stack of whichever thread touches it; such bodies are refused before parsing.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvel {

// Levels of arrays and objects a command's payload may have, on either transport.
inline constexpr size_t kMaxJsonNesting = 512;

// The refusal for a text whose arrays and objects nest deeper than the payload limit (the
// outermost one is level 1), or nothing. `envelope` levels around the payload (a message's own
// object) are not counted. Reads the text once, without recursion; brackets inside strings do not
// count. Says nothing about whether the text is otherwise valid JSON.
std::optional<std::string> json_nesting_fault(std::string_view text, size_t envelope = 0);

}  // namespace corvel
