#include "engine/ipc/access_cache.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/app_manager.h"
#include "engine/ipc/local_origin.h"

namespace corvel {

namespace {

// A page uses a handful of commands from one address; a few dozen slots hold them all, and a
// page cycling through more only costs the decisions it would have made anyway.
constexpr size_t kSlots = 64;

struct Slot {
  uint64_t app = 0;  // 0: empty
  uint64_t schemes = 0;
  size_t hash = 0;
  std::string command;
  std::string window;
  std::string webview;
  std::string url;
  AccessDecision decision;

  bool holds(uint64_t app_serial, uint64_t schemes_generation, size_t key_hash, std::string_view c,
             std::string_view w, std::string_view v, std::string_view u) const {
    return app == app_serial && schemes == schemes_generation && hash == key_hash && command == c && window == w &&
           webview == v && url == u;
  }
};

struct Memory {
  std::array<Slot, kSlots> slots;
  size_t next = 0;  // replaced round-robin
};

size_t key_hash(std::string_view command, std::string_view window, std::string_view webview, std::string_view url) {
  const std::hash<std::string_view> h;
  size_t seed = h(command);
  for (std::string_view part : {window, webview, url}) seed ^= h(part) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
  return seed;
}

AccessDecision decide(const AppManager& app, std::string_view command, std::string_view window,
                      std::string_view webview, std::string_view url) {
  const WebviewManager& webviews = app.webviews();
  AccessDecision out;
  out.local = is_local_url(url, application_url(app.config()),
                           [&webviews](std::string_view scheme) { return webviews.has_uri_scheme_protocol(scheme); });
  // Built outside the authority's lock: parsing a remote address is this caller's own work.
  const Origin origin = out.local ? Origin::local() : Origin::remote(std::string(url));
  app.with_authority([&](const RuntimeAuthority& authority) {
    out.has_app_manifest = authority.has_app_manifest();
    auto entries = authority.resolve_access(command, window, webview, origin);
    if (entries) out.entries = std::make_shared<const std::vector<ResolvedCommand>>(std::move(*entries));
  });
  return out;
}

}  // namespace

const AccessDecision& decide_access(const AppManager& app, std::string_view command, std::string_view window,
                                    std::string_view webview, std::string_view url) {
  // Made on a thread's first call, so the many threads that never decide carry none of it.
  thread_local std::unique_ptr<Memory> owned;
  if (!owned) owned = std::make_unique<Memory>();
  Memory& memory = *owned;
  const uint64_t serial = app.serial();
  // Read before deciding: a scheme registered while the decision is made stamps it stale.
  const uint64_t schemes = app.webviews().uri_scheme_generation();
  const size_t hash = key_hash(command, window, webview, url);
  for (const Slot& slot : memory.slots) {
    if (slot.holds(serial, schemes, hash, command, window, webview, url)) return slot.decision;
  }
  AccessDecision decision = decide(app, command, window, webview, url);
  Slot& slot = memory.slots[memory.next];
  memory.next = (memory.next + 1) % kSlots;
  slot.app = serial;
  slot.schemes = schemes;
  slot.hash = hash;
  slot.command.assign(command);
  slot.window.assign(window);
  slot.webview.assign(webview);
  slot.url.assign(url);
  slot.decision = std::move(decision);
  return slot.decision;
}

}  // namespace corvel
