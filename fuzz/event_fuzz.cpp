// Event names, event targets (JSON) and window or webview labels, as scripts send them.
#include "engine/event/event_name.h"
#include "engine/event/event_target.h"
#include "engine/manager/label.h"
#include "fuzz/fuzz_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)corvel::is_event_name_valid(text);
  (void)corvel::is_label_valid(text);
  if (auto value = corvel_fuzz::page_json(data, size)) {
    if (auto target = corvel::EventTarget::from_json(*value)) (void)target->to_json();
  }
  return 0;
}
