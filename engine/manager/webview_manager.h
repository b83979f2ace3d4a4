#pragma once
// The registry of webviews by label, and what every webview is prepared with.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/manager/navigation_policy.h"
#include "engine/manager/registry.h"
#include "engine/webview/load_failure_handler.h"
#include "engine/webview/permission_policy.h"
#include "engine/webview/web_process_handler.h"
#include "engine/webview/webview.h"
#include "runtime/scheme/http.h"
#include "runtime/pending.h"

namespace corvel {

struct Invoke;
struct PageLoadPayload;
class InvokeResponseBody;
class WebviewBuilder;

using WebviewEventHook = std::function<void(const Webview&, const WebviewEvent&)>;

class WebviewManager : public Registry<Webview> {
 public:
  using InvokeHandler = std::function<bool(Invoke)>;
  using PageLoadHandler = std::function<void(const Webview&, const PageLoadPayload&)>;
  using ChannelInterceptor =
      std::function<bool(const Webview&, CallbackFn callback, uint32_t index, const InvokeResponseBody&)>;

  // Runs `fn` with the registry locked (event emission walks every webview this way).
  void with_webviews(const std::function<void(const std::map<std::string, Webview>&)>& fn) const { with_all(fn); }

  // Extra schemes every webview prepared from now on answers: the application builder's, then
  // those of plugins as they initialise (any thread). A later handler for a scheme replaces it.
  void register_uri_scheme_protocol(const std::string& scheme, SchemeHandler handler);
  std::map<std::string, SchemeHandler> uri_scheme_protocols() const;
  bool has_uri_scheme_protocol(std::string_view scheme) const;
  // Changes whenever a scheme is registered, so decisions that read the table can tell they are stale.
  uint64_t uri_scheme_generation() const { return schemes_generation_.load(std::memory_order_acquire); }

  // Set once by the application builder, read afterwards.
  InvokeHandler invoke_handler;
  PageLoadHandler on_page_load;
  PermissionPolicy permission_policy = default_permission_policy();
  LoadFailedHandler on_load_failed;
  WebProcessTerminatedHandler on_web_process_terminated;
  ChannelInterceptor channel_interceptor;
  std::optional<NavigationPolicy> navigation_policy;
  std::vector<WebviewEventHook> event_listeners;
  std::string invoke_key;
  std::string invoke_initialization_script;

 private:
  mutable std::mutex schemes_mutex_;
  std::map<std::string, SchemeHandler, std::less<>> uri_scheme_protocols_;
  std::atomic<uint64_t> schemes_generation_{1};
};

}  // namespace corvel
