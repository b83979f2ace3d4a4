// Nuvel Auth: the maker's remote sign-in application in one native window.
#include "app/context.h"
#include "app/unreachable_page.h"
#include "engine/start.h"

int main() {
  corvel::Builder builder;
  builder.setup([](corvel::App&) -> corvel::Result<void, std::string> { return {}; });
  builder.on_load_failed(nuvel::on_load_failed);
  corvel::start(std::move(builder), nuvel::make_context);
}
