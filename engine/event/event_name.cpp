/*
 * Checks event names one Unicode character at a time, after validating the encoding.
 */
#include "engine/event/event_name.h"

#include <glib.h>

namespace corvel {

namespace {
bool is_event_name_char(gunichar c) { return g_unichar_isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_'; }
}  // namespace

bool is_event_name_valid(std::string_view name) {
  // Answered before data() is used, which may be null for an empty view.
  if (name.empty()) return true;
  const char* end = name.data() + name.size();
  // Also refuses embedded NUL bytes.
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return false;
  // g_utf8_next_char does no checking of its own, so this walk relies on the validation above.
  for (const char* p = name.data(); p < end; p = g_utf8_next_char(p)) {
    if (!is_event_name_char(g_utf8_get_char(p))) return false;
  }
  return true;
}

}  // namespace corvel
