/*
 * Maps the pattern kind to its text; anything but Isolation reads as brownfield.
 */
#include "engine/config/config.h"

namespace corvel {

std::string_view PatternKind::name() const { return kind == Kind::Isolation ? "isolation" : "brownfield"; }

}  // namespace corvel
