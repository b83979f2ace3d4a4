#pragma once
// The access list as the engine holds it at run time: resolved tables of the entries that allow
// and deny each command, the scopes those entries carry, and the permission catalogues of the
// plugins. The runtime authority answers one question per call: which entries admit this command
// for this window, webview and origin.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/error.h"
#include "engine/ipc/url_pattern.h"

namespace corvel {

// Where a call comes from: a page the application serves itself, or a remote page.
class Origin {
 public:
  static Origin local();
  // The URL is parsed once here so that each remote entry only runs its pattern.
  static Origin remote(std::string url);

  bool is_local() const { return local_; }
  const std::string& url() const { return url_; }
  // Nothing for a local origin, or a remote URL that does not parse (no pattern accepts it).
  const std::optional<UrlComponents>& components() const { return components_; }

 private:
  bool local_ = true;
  std::string url_;
  std::optional<UrlComponents> components_;
};

// A compiled remote-origin pattern with its text; shared by all entries that name it.
struct RemoteUrlPattern {
  UrlPattern pattern;
  std::string source;

  static EngineResult<std::shared_ptr<const RemoteUrlPattern>> parse(std::string_view source);
};

class ExecutionContext {
 public:
  static ExecutionContext local() { return ExecutionContext(nullptr); }
  static ExecutionContext remote(std::shared_ptr<const RemoteUrlPattern> url) {
    return ExecutionContext(std::move(url));
  }

  bool is_local() const { return remote_ == nullptr; }
  // Null for a local context.
  const std::shared_ptr<const RemoteUrlPattern>& remote_url() const { return remote_; }

  // A local context matches a local origin; a remote one a remote origin its pattern accepts.
  bool matches(const Origin& origin) const;

 private:
  explicit ExecutionContext(std::shared_ptr<const RemoteUrlPattern> remote) : remote_(std::move(remote)) {}
  std::shared_ptr<const RemoteUrlPattern> remote_;
};

// One allowing or denying entry of a command.
struct ResolvedCommand {
  ExecutionContext context = ExecutionContext::local();
  std::vector<std::string> windows;   // glob patterns of window labels
  std::vector<std::string> webviews;  // glob patterns of webview labels
  std::optional<uint64_t> scope_id;   // key into the per-command scopes
};

// A scope value: boolean, number, string, list or map.
struct AclValue {
  using List = std::vector<AclValue>;
  using Map = std::map<std::string, AclValue, std::less<>>;
  std::variant<bool, int64_t, uint64_t, double, std::string, List, Map> value;

  // Null has no scope form; it is refused with the JSON text of the value.
  static EngineResult<AclValue> from_json(const nlohmann::json& json);
  nlohmann::json to_json() const;
  bool operator==(const AclValue& other) const = default;
};

struct ResolvedScope {
  std::vector<AclValue> allow;
  std::vector<AclValue> deny;
};

// A scope's values decoded into a command's own type.
template <class T>
struct DecodedScope {
  std::vector<std::shared_ptr<const T>> allow;
  std::vector<std::shared_ptr<const T>> deny;
};

// Per-command scopes by id and global scopes by plugin key, with caches of their decoded forms
// (each type decodes a scope once; later calls share the result).
class ScopeManager {
 public:
  ScopeManager() = default;
  ScopeManager(std::map<uint64_t, ResolvedScope> command_scopes,
               std::map<std::string, ResolvedScope, std::less<>> global_scopes);

  const ResolvedScope* command_scope(uint64_t id) const;
  const ResolvedScope* global_scope(std::string_view plugin) const;

  // T is read from each value's JSON form with nlohmann's `get<T>()`. A failure is
  // `CannotDeserializeScope`; an id that has no scope is an error as well.
  template <class T>
  EngineResult<std::shared_ptr<const DecodedScope<T>>> decoded_command_scope(uint64_t id) const;
  // A plugin without a global scope has the empty one.
  template <class T>
  EngineResult<std::shared_ptr<const DecodedScope<T>>> decoded_global_scope(std::string_view plugin) const;

 private:
  struct Cache {
    std::mutex lock;
    std::map<std::type_index, std::shared_ptr<const void>> decoded;
  };

  template <class T>
  static EngineResult<std::shared_ptr<const DecodedScope<T>>> decode_cached(Cache& cache, const ResolvedScope& scope);
  Cache& global_cache(std::string_view plugin) const;

  std::map<uint64_t, ResolvedScope> command_scopes_;
  std::map<std::string, ResolvedScope, std::less<>> global_scopes_;
  std::map<uint64_t, std::unique_ptr<Cache>> command_caches_;  // one per scope id, made up front
  std::unique_ptr<std::mutex> global_caches_lock_ = std::make_unique<std::mutex>();
  mutable std::map<std::string, std::unique_ptr<Cache>, std::less<>> global_caches_;
};

struct Permission {
  std::optional<uint64_t> version;
  std::string identifier;
  std::optional<std::string> description;
  std::vector<std::string> commands_allow;
  std::vector<std::string> commands_deny;
  std::optional<std::vector<AclValue>> scope_allow;
  std::optional<std::vector<AclValue>> scope_deny;
  std::optional<std::vector<std::string>> platforms;
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> permissions;
};

// The permission catalogue of one plugin.
struct Manifest {
  std::optional<PermissionSet> default_permission;
  std::map<std::string, Permission> permissions;
  std::map<std::string, PermissionSet> permission_sets;
  std::optional<nlohmann::json> global_scope_schema;
};

// Command name as a page sends it ("plugin:window|set_title", or a bare application command)
// to its entries in stored order.
using CommandTable = std::map<std::string, std::vector<ResolvedCommand>, std::less<>>;

// What build-time resolution of the capabilities produced.
struct ResolvedTables {
  CommandTable allowed_commands;
  CommandTable denied_commands;
  std::map<uint64_t, ResolvedScope> command_scopes;
  std::map<std::string, ResolvedScope, std::less<>> global_scopes;
  bool has_app_manifest = false;
};

class RuntimeAuthority {
 public:
  RuntimeAuthority(std::map<std::string, Manifest> manifests, ResolvedTables tables);

  // Nothing when the call is refused, else the entries that admit it. Deny entries are checked
  // by origin only; allow entries by origin and by their webview, then window, label globs.
  // Refusing allocates nothing (for labels under 256 bytes).
  std::optional<std::vector<ResolvedCommand>> resolve_access(std::string_view command, std::string_view window,
                                                             std::string_view webview, const Origin& origin) const;

  // Whether the application's own commands are subject to the access list at all.
  bool has_app_manifest() const { return has_app_manifest_; }

  const std::map<std::string, Manifest>& manifests() const { return manifests_; }
  const CommandTable& allowed_commands() const { return allowed_; }
  const CommandTable& denied_commands() const { return denied_; }
  const ScopeManager& scope_manager() const { return scopes_; }

 private:
  std::map<std::string, Manifest> manifests_;
  CommandTable allowed_;
  CommandTable denied_;
  ScopeManager scopes_;
  bool has_app_manifest_ = false;
};

// ---------------------------------------------------------------------------------------------

template <class T>
EngineResult<std::shared_ptr<const DecodedScope<T>>> ScopeManager::decode_cached(Cache& cache,
                                                                                 const ResolvedScope& scope) {
  std::lock_guard guard(cache.lock);
  const std::type_index key(typeid(T));
  if (auto found = cache.decoded.find(key); found != cache.decoded.end()) {
    return std::static_pointer_cast<const DecodedScope<T>>(found->second);
  }
  auto decoded = std::make_shared<DecodedScope<T>>();
  auto decode_all = [](const std::vector<AclValue>& values,
                       std::vector<std::shared_ptr<const T>>& out) -> EngineResult<void> {
    for (const AclValue& value : values) {
      try {
        out.push_back(std::make_shared<const T>(value.to_json().template get<T>()));
      } catch (const nlohmann::json::exception& error) {
        return fail(Error(Error::Kind::CannotDeserializeScope, {error.what()}));
      }
    }
    return {};
  };
  if (auto done = decode_all(scope.allow, decoded->allow); !done) return fail(std::move(done).error());
  if (auto done = decode_all(scope.deny, decoded->deny); !done) return fail(std::move(done).error());
  std::shared_ptr<const DecodedScope<T>> shared = std::move(decoded);
  cache.decoded.emplace(key, shared);
  return shared;
}

template <class T>
EngineResult<std::shared_ptr<const DecodedScope<T>>> ScopeManager::decoded_command_scope(uint64_t id) const {
  const auto scope = command_scopes_.find(id);
  if (scope == command_scopes_.end()) return fail(Error::anyhow("no scope with id " + std::to_string(id)));
  return decode_cached<T>(*command_caches_.at(id), scope->second);
}

template <class T>
EngineResult<std::shared_ptr<const DecodedScope<T>>> ScopeManager::decoded_global_scope(std::string_view plugin) const {
  static const ResolvedScope empty;
  const ResolvedScope* scope = global_scope(plugin);
  return decode_cached<T>(global_cache(plugin), scope != nullptr ? *scope : empty);
}

}  // namespace corvel
