#pragma once
// The start-up routine every engine application shares: the context is built on its own thread
// with an 8 MiB stack, then the builder runs it. Never returns.
#include <functional>

#include "engine/app.h"

namespace corvel {

/// Builds the context on its own thread, then builds and runs the application. Never returns: a
/// start-up failure ends the process with exit status 101.
[[noreturn]] void start(Builder builder, std::function<Context()> make_context, RunHandler callback = {});

}  // namespace corvel
