/*
 * Checks a label character by character, validating the UTF-8 first because glib's decoding calls
 * below require it.
 */
#include "engine/manager/label.h"

#include <glib.h>

namespace corvel {

bool is_label_valid(std::string_view label) {
  if (!g_utf8_validate(label.data(), static_cast<gssize>(label.size()), nullptr)) return false;
  const char* end = label.data() + label.size();
  for (const char* p = label.data(); p < end; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    if (c == '-' || c == '/' || c == ':' || c == '_') continue;
    if (!g_unichar_isalnum(c)) return false;
  }
  // An empty label gets here too.
  return true;
}

}  // namespace corvel
