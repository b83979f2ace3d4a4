// Channel ids as commands receive them: the "__CHANNEL__:<id>" text and its JSON argument form.
#include "engine/ipc/channel.h"
#include "fuzz/fuzz_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)corvel::JavaScriptChannelId::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (auto value = corvel_fuzz::page_json(data, size)) (void)corvel::JavaScriptChannelId::from_json(*value);
  return 0;
}
