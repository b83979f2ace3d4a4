// Nuvel Auth: the maker's remote sign-in application in one native window.
#include "app/context.h"
#include "engine/start.h"

int main() {
  corvel::Builder builder;
  builder.setup([](corvel::App&) -> corvel::Result<void, std::string> { return {}; });
  corvel::start(std::move(builder), nuvel::make_context);
}
