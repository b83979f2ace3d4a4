#pragma once
// The product's compiled-in context: configuration, placeholder page, icon and access tables.
#include "engine/config/context.h"

namespace nuvel {

// Fatal (it throws) when the compiled-in version or address does not parse.
corvel::Context make_context();

}  // namespace nuvel
