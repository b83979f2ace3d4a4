/*
 * Translates levels to GLib's and passes each record to the structured log, with the target as its
 * domain.
 */
#include "runtime/log.h"

#include <glib.h>

#include <string>

namespace corvel::log {
namespace {

GLogLevelFlags glib_level(Level level) {
  switch (level) {
    // G_LOG_LEVEL_ERROR aborts the process; an engine error record is GLib's "critical".
    case Level::Error: return G_LOG_LEVEL_CRITICAL;
    case Level::Warn: return G_LOG_LEVEL_WARNING;
    case Level::Info: return G_LOG_LEVEL_INFO;
    case Level::Debug:
    case Level::Trace: return G_LOG_LEVEL_DEBUG;
  }
  // Reached only by a value that is none of the enumerators.
  return G_LOG_LEVEL_DEBUG;
}

}  // namespace

bool enabled(Level level, std::string_view target) {
  std::string domain(target);
  return !g_log_writer_default_would_drop(glib_level(level), domain.c_str());
}

void write(Level level, std::string_view target, std::string_view message) {
  std::string domain(target);
  // A length of -1 marks a null-terminated string; the message view need not be terminated, so its
  // size is passed. The priorities are syslog's numbers.
  GLogField fields[] = {
      {"GLIB_DOMAIN", domain.c_str(), -1},
      {"MESSAGE", message.data(), static_cast<gssize>(message.size())},
      {"PRIORITY", level == Level::Error ? "3" : level == Level::Warn ? "4" : level == Level::Info ? "6" : "7", -1},
  };
  g_log_structured_array(glib_level(level), fields, G_N_ELEMENTS(fields));
}

}  // namespace corvel::log
