#pragma once
// The engine's own texts (menus, dialogs) in the user's language, over gettext. Their catalogues
// are po/corvel/<lang>.po. The domain is "corvel" for the shared library, whose package installs
// share/locale/<lang>/LC_MESSAGES/corvel.mo under its prefix; a program with the engine linked
// into it names a domain of its own (corvel_engine_texts() in CMake), so that two such programs
// install their copies side by side.
#include <string>

namespace corvel {

/// Binds the engine's text domain to the catalogues of the engine's own install (or build tree).
/// Once, on the main thread, before the first text is looked up; the runtime does it.
void bind_engine_texts();

/// The gettext domain the engine's texts are looked up in.
const char* engine_text_domain();

/// The translation of an English text of the engine, or the text itself.
const char* engine_text(const char* english);

/// The translation of a printf-style English text, filled in: the parameters (an application's
/// name, a host) stay out of the text, so that each language puts them where its grammar wants
/// them ("%s's page is not responding").
std::string engine_text_format(const char* english, ...) __attribute__((format(printf, 1, 2)));

/// Marks an English text for the catalogues where it is kept for later lookup (a table of texts);
/// engine_text() translates it where it is shown.
constexpr const char* engine_text_mark(const char* english) { return english; }

}  // namespace corvel
