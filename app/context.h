#pragma once
// The product's compiled-in context: configuration, placeholder page, icon and access tables,
// generated at build time from app.json and capabilities/ (see app/CMakeLists.txt).
#include "engine/config/context.h"

namespace nuvel {

corvel::Context make_context();

}  // namespace nuvel
