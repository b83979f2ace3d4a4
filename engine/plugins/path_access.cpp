/*
 * Reduces a requested path to its checked form, then decides on that form using the call's own
 * scopes and the paths granted at run time.
 */
#include "engine/plugins/path_access.h"

#include "engine/env.h"
#include "engine/path/path_resolver.h"
#include "engine/scope/path_scope.h"

namespace corvel {
namespace {

EngineResult<std::vector<std::string>> patterns(const std::vector<std::shared_ptr<const ScopePath>>& values,
                                                const PathResolver* resolver) {
  std::vector<std::string> out;
  for (const auto& value : values) {
    auto pattern = resolve_scope_pattern(value->path, resolver);
    // One pattern that cannot be resolved fails the call. Skipping it would silently drop a denial
    // when the list is the deny list.
    if (!pattern) return fail(std::move(pattern).error());
    out.push_back(std::move(pattern).value());
  }
  return out;
}

}  // namespace

EngineResult<std::string> admitted_path(const CommandCall& call, std::string_view plugin, const std::string& path) {
  CORVEL_TRY(std::string checked, checked_absolute_path(path));
  CORVEL_TRY(CallScope<ScopePath> scope, call.scope<ScopePath>(plugin));
  // May be null: patterns without a "$" variable resolve without it.
  auto resolver = call.app().try_state<PathResolver>();
  CORVEL_TRY(auto allow, patterns(scope.allow, resolver.get()));
  CORVEL_TRY(auto deny, patterns(scope.deny, resolver.get()));
  auto scopes = call.app().try_state<Scopes>();
  if (!scope_admits(allow, deny, scopes ? scopes->paths.get() : nullptr, checked)) {
    return fail(Error::anyhow("the path " + checked + " is outside the scopes this page may open"));
  }
  // Callers must act on this text and not on their own input, which may reach the file through
  // links.
  return checked;
}

}  // namespace corvel
