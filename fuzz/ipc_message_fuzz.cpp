// The script-message parser: one text posted to the "ipc" handler.
#include "engine/ipc/message_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = corvel::parse_ipc_message(std::string(text), "https://auth.example.com/login");
  if (parsed && !parsed->request.body.is_raw()) {
    // What commands do with a payload: copy it and write it back out.
    const nlohmann::json copy = parsed->request.body.json();
    (void)copy.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return 0;
}
