// Nuvel Auth: the maker's remote sign-in application in one native window.
#include <cstdio>
#include <cstring>

#include "app/context.h"
#include "app/negotiate_origins.h"
#include "app/open_link.h"
#include "app/permission_policy.h"
#include "app/sign_in_policy.h"
#include "app/stopped_page.h"
#include "app/unreachable_page.h"
#include "engine/start.h"

namespace {

// --forget-permissions: start with no permission decisions kept from earlier runs.
bool asked_to_forget_permissions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--forget-permissions") == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  auto policy = nuvel::sign_in_policy();
  auto permissions = nuvel::sign_in_permissions(asked_to_forget_permissions(argc, argv));
  if (!policy || !permissions) {
    std::fprintf(stderr, "%s\n", (!policy ? policy.error() : permissions.error()).c_str());
    return 101;
  }
  auto negotiate = nuvel::negotiate_origins();
  if (!negotiate) {
    std::fprintf(stderr, "%s\n", negotiate.error().c_str());
    return 101;
  }
  auto links = nuvel::link_opener();
  if (!links) {
    std::fprintf(stderr, "%s\n", links.error().c_str());
    return 101;
  }
  corvel::Builder builder;
  builder.navigation_policy(std::move(*policy));
  builder.negotiate_origins(std::move(*negotiate));
  // One window for the sign-in app: a second launch (a link from the desktop, the launcher again)
  // hands its links to the running one, which comes forward.
  builder.single_instance();
  builder.on_open_url(std::move(*links));
  builder.permission_policy(std::move(*permissions));
  builder.setup([](corvel::App&) -> corvel::Result<void, std::string> { return {}; });
  builder.on_load_failed(nuvel::on_load_failed);
  builder.on_web_process_terminated(nuvel::on_web_process_terminated);
  corvel::start(std::move(builder), nuvel::make_context);
}
