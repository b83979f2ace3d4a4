/*
 * Lets GLib parse the text after a NUL check, since c_str() would hide everything behind the NUL.
 */
#include "engine/ipc/absolute_url.h"

#include <glib.h>

#include <string>

namespace corvel {

bool is_absolute_url(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return false;
  GUri* uri = g_uri_parse(std::string(text).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  g_uri_unref(uri);
  return true;
}

}  // namespace corvel
