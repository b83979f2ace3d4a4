// The script-message parser: one text posted to the "ipc" handler. The plain message's own reader
// and the general reader must agree on every text.
#include <cstdlib>

#include "engine/ipc/message_parser.h"
#include "fuzz/same_json.h"

namespace {

bool same(const corvel::IpcMessage& a, const corvel::IpcMessage& b) {
  const corvel::InvokeRequest& x = a.request;
  const corvel::InvokeRequest& y = b.request;
  return x.cmd == y.cmd && x.callback == y.callback && x.error == y.error && x.url == y.url &&
         x.invoke_key == y.invoke_key && x.headers.entries() == y.headers.entries() &&
         a.custom_protocol_ipc_blocked == b.custom_protocol_ipc_blocked && x.body.is_raw() == y.body.is_raw() &&
         (x.body.is_raw() || corvel_fuzz::same_json(x.body.json(), y.body.json()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto parsed = corvel::parse_ipc_message(text, "https://auth.example.com/login");
  auto general = corvel::parse_ipc_message_generally(text, "https://auth.example.com/login");
  if (static_cast<bool>(parsed) != static_cast<bool>(general)) std::abort();
  if (!parsed && parsed.error() != general.error()) std::abort();
  if (parsed && !same(*parsed, *general)) std::abort();
  if (parsed && !parsed->request.body.is_raw()) {
    // What commands do with a payload: copy it and write it back out.
    const nlohmann::json copy = parsed->request.body.json();
    (void)copy.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  return 0;
}
