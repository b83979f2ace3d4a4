#pragma once
// The engine's own texts (standard menu items, the default menu) in the user's language: the
// gettext domain "corvel", whose catalogues lie in share/locale beside the program's bin/.
namespace corvel {

// Once, on the main thread, before the first text is looked up.
void bind_engine_texts();

// The translation of an English text of the engine, or the text itself.
const char* engine_text(const char* english);

}  // namespace corvel
