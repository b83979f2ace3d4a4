/*
 * Checks an address's scheme, then starts an asynchronous launch through GIO, whose completion
 * callback logs a failure and frees the address copy.
 */
#include "engine/webview/open_outside.h"

#include <gio/gio.h>

#include "engine/url/address_for_log.h"
#include "engine/url/url.h"
#include "runtime/log.h"

namespace corvel {
namespace {

constexpr const char* kTarget = "corvel::manager::webview";

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  char* url = static_cast<char*>(data);
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
    log::error(kTarget, "failed to open `" + address_for_log(url) + "` outside: " + (error ? error->message : "unknown error"));
    g_clear_error(&error);
  }
  g_free(url);
}

}  // namespace

bool may_open_outside(const std::string& url) {
  auto parts = parse_url(url);
  // An address that does not parse is refused too.
  return parts && (parts->scheme == "http" || parts->scheme == "https" || parts->scheme == "mailto");
}

EngineResult<void> open_outside(const std::string& url) {
  if (!may_open_outside(url)) {
    return fail(Error::anyhow("refused to open `" + address_for_log(url) +
                              "` outside: only http, https and mailto addresses leave"));
  }
  log::debug(kTarget, "opening `" + address_for_log(url) + "` with the desktop's default handler");
  // The callback gets its own copy because `url` may be gone by the time the launch finishes;
  // on_launched frees it. Success here means only that the launch was started.
  g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, on_launched, g_strdup(url.c_str()));
  return {};
}

}  // namespace corvel
