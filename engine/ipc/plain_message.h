#pragma once
// The posted message as the bridge writes it, read without the general JSON reader, which costs
// far more per byte: a flat object whose keys and text members are printable ASCII without
// escapes and whose callback ids are whole numbers in range. The reader checks the object's own
// syntax and finds where each member's value is written; the payload's and the options' texts are
// for the JSON reader. Any other text gives nothing, and the general reader takes it, so both
// readers come to the same result on every text that this one reads.
#include <cstdint>
#include <optional>
#include <string_view>

namespace corvel {

struct PlainMessage {
  std::string_view cmd;         // between the quotes, as written
  uint32_t callback = 0;
  uint32_t error = 0;
  std::string_view payload;     // the value's JSON text
  std::optional<std::string_view> options;  // the value's JSON text, when the member is there
  std::string_view invoke_key;  // between the quotes, as written
};

// The members of a plain message. Members of other names may be there too; their values must be
// JSON. The payload's and the options' texts start as a JSON value does, and are not read further.
std::optional<PlainMessage> read_plain_message(std::string_view text);

}  // namespace corvel
