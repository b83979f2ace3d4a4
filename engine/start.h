#pragma once
// The start-up routine every engine application shares: the context is built on its own thread
// with an 8 MiB stack, then the builder runs it. Never returns.
#include <functional>

#include "engine/app.h"

namespace corvel {

[[noreturn]] void start(Builder builder, std::function<Context()> make_context, RunHandler callback = {});

}  // namespace corvel
