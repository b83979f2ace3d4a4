#pragma once
// Log records carry a level and a target; they go to GLib's structured log with the target as
// the log domain, so G_MESSAGES_DEBUG=<target> (or "all") shows debug records as GTK users expect.
#include <string_view>

namespace corvel::log {

enum class Level { Error, Warn, Info, Debug, Trace };

void write(Level level, std::string_view target, std::string_view message);
// Whether a record of this level and target would be shown, so callers can skip building it.
bool enabled(Level level, std::string_view target);

inline void error(std::string_view target, std::string_view message) { write(Level::Error, target, message); }
inline void warn(std::string_view target, std::string_view message) { write(Level::Warn, target, message); }
inline void info(std::string_view target, std::string_view message) { write(Level::Info, target, message); }
inline void debug(std::string_view target, std::string_view message) { write(Level::Debug, target, message); }

}  // namespace corvel::log
