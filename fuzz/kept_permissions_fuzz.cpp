// The file of kept permission decisions, as read at start: whatever it holds reads without a
// crash, and what is written from it reads back to the same text.
#include <string_view>

#include "engine/webview/kept_permissions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto kept = corvel::KeptPermissions::parse(text);
  const std::string written = kept.text();
  if (corvel::KeptPermissions::parse(written).text() != written) __builtin_trap();
  (void)kept.notifications();
  return 0;
}
