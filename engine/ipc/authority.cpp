/*
 * Decides which access entries admit a command, and holds the scope values those entries point to.
 * resolve_access tests the deny table first, then filters the allow table by origin and label, and
 * returns copies of the entries that pass. Their scope_id leads into ScopeManager, which keeps
 * decoded scopes in caches guarded by mutexes. The tables are filled at construction and no method
 * here changes them; only the caches grow afterwards.
 */
#include "engine/ipc/authority.h"

#include <fnmatch.h>

#include <cstring>

namespace corvel {
namespace {

// fnmatch wants a terminated text; labels are short, so a stack copy keeps refusal free of
// allocations.
class TerminatedLabel {
 public:
  explicit TerminatedLabel(std::string_view label) : valid_(label.find('\0') == std::string_view::npos) {
    // The strict comparison leaves room for the terminator: a 255-byte label fits small_, a
    // 256-byte one goes to large_.
    if (label.size() < sizeof small_) {
      std::memcpy(small_, label.data(), label.size());
      small_[label.size()] = '\0';
      text_ = small_;
    } else {
      large_.assign(label);
      text_ = large_.c_str();
    }
  }
  // A label with an embedded NUL would match on its prefix only, so it matches nothing.
  bool valid() const { return valid_; }
  const char* c_str() const { return text_; }

 private:
  bool valid_;
  char small_[256];
  std::string large_;
  // Points into this object's own small_ for short labels, so pass the object by reference; a copy
  // would still point at the source's buffer.
  const char* text_ = nullptr;
};

// Whole-label, case-sensitive globs; without FNM_PATHNAME so that "*" also matches "/".
bool any_glob_matches(const std::vector<std::string>& patterns, const TerminatedLabel& label) {
  if (!label.valid()) return false;
  for (const std::string& pattern : patterns) {
    // A nonzero result covers both a mismatch and a pattern error, so either one moves on to the
    // next pattern. "main-*" matches "main-2" but not "Main-2".
    if (fnmatch(pattern.c_str(), label.c_str(), 0) == 0) return true;
  }
  return false;
}

bool applies_to(const ResolvedCommand& entry, const TerminatedLabel& window, const TerminatedLabel& webview) {
  // One match is enough: an entry with windows {"main"} and no webview patterns admits every
  // webview in that window.
  return any_glob_matches(entry.webviews, webview) || any_glob_matches(entry.windows, window);
}

}  // namespace

Origin Origin::local() { return Origin(); }

Origin Origin::remote(std::string url) {
  Origin origin;
  origin.local_ = false;
  // Parsing has to come before the move below, which gives the text away.
  origin.components_ = UrlComponents::parse(url);
  origin.url_ = std::move(url);
  return origin;
}

EngineResult<std::shared_ptr<const RemoteUrlPattern>> RemoteUrlPattern::parse(std::string_view source) {
  auto pattern = UrlPattern::parse(source);
  if (!pattern) return fail(std::move(pattern).error());
  return std::make_shared<const RemoteUrlPattern>(RemoteUrlPattern{std::move(*pattern), std::string(source)});
}

bool ExecutionContext::matches(const Origin& origin) const {
  if (remote_ == nullptr) return origin.is_local();
  // The two kinds do not cross: however broad its pattern, a remote context rejects a local
  // origin.
  return !origin.is_local() && origin.components() && remote_->pattern.test(*origin.components());
}

EngineResult<AclValue> AclValue::from_json(const nlohmann::json& json) {
  using Type = nlohmann::json::value_t;
  // Integers keep the signedness the JSON library stored: parsed text 5 becomes uint64_t and -5
  // becomes int64_t. Equality depends on this, because a variant holding int64_t 5 differs from
  // one holding uint64_t 5.
  switch (json.type()) {
    case Type::boolean:
      return AclValue{json.get<bool>()};
    case Type::number_integer:
      return AclValue{json.get<int64_t>()};
    case Type::number_unsigned:
      return AclValue{json.get<uint64_t>()};
    case Type::number_float:
      return AclValue{json.get<double>()};
    case Type::string:
      return AclValue{json.get<std::string>()};
    case Type::array: {
      List list;
      for (const auto& item : json) {
        auto value = from_json(item);
        // One refused item fails the whole value, so a null at any depth is not silently dropped.
        if (!value) return fail(std::move(value).error());
        list.push_back(std::move(*value));
      }
      return AclValue{std::move(list)};
    }
    case Type::object: {
      Map map;
      for (const auto& [key, item] : json.items()) {
        auto value = from_json(item);
        if (!value) return fail(std::move(value).error());
        map.emplace(key, std::move(*value));
      }
      return AclValue{std::move(map)};
    }
    default:
      return fail(Error(Error::Kind::CannotDeserializeScope, {"no scope value for " + json.dump()}));
  }
}

nlohmann::json AclValue::to_json() const {
  return std::visit(
      [](const auto& v) -> nlohmann::json {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, List>) {
          nlohmann::json out = nlohmann::json::array();
          for (const AclValue& item : v) out.push_back(item.to_json());
          return out;
        } else if constexpr (std::is_same_v<V, Map>) {
          nlohmann::json out = nlohmann::json::object();
          for (const auto& [key, item] : v) out[key] = item.to_json();
          return out;
        } else {
          return nlohmann::json(v);
        }
      },
      value);
}

ScopeManager::ScopeManager(std::map<uint64_t, ResolvedScope> command_scopes,
                           std::map<std::string, ResolvedScope, std::less<>> global_scopes)
    : command_scopes_(std::move(command_scopes)), global_scopes_(std::move(global_scopes)) {
  // With every cache made here, the map itself does not change later and can be searched without a
  // lock; each Cache locks only its own contents.
  for (const auto& entry : command_scopes_) command_caches_.emplace(entry.first, std::make_unique<Cache>());
}

const ResolvedScope* ScopeManager::command_scope(uint64_t id) const {
  const auto found = command_scopes_.find(id);
  return found != command_scopes_.end() ? &found->second : nullptr;
}

const ResolvedScope* ScopeManager::global_scope(std::string_view plugin) const {
  const auto found = global_scopes_.find(plugin);
  return found != global_scopes_.end() ? &found->second : nullptr;
}

ScopeManager::Cache& ScopeManager::global_cache(std::string_view plugin) const {
  // This lock covers finding or adding the cache, not decoding, which takes the cache's own lock.
  // The returned reference outlives the guard because each Cache is a separate heap object and no
  // entry is erased.
  std::lock_guard guard(*global_caches_lock_);
  auto found = global_caches_.find(plugin);
  if (found == global_caches_.end())
    found = global_caches_.emplace(std::string(plugin), std::make_unique<Cache>()).first;
  return *found->second;
}

RuntimeAuthority::RuntimeAuthority(std::map<std::string, Manifest> manifests, ResolvedTables tables)
    : manifests_(std::move(manifests)),
      allowed_(std::move(tables.allowed_commands)),
      denied_(std::move(tables.denied_commands)),
      scopes_(std::move(tables.command_scopes), std::move(tables.global_scopes)),
      has_app_manifest_(tables.has_app_manifest) {}

std::optional<std::vector<ResolvedCommand>> RuntimeAuthority::resolve_access(std::string_view command,
                                                                             std::string_view window,
                                                                             std::string_view webview,
                                                                             const Origin& origin) const {
  if (const auto denied = denied_.find(command); denied != denied_.end()) {
    for (const ResolvedCommand& entry : denied->second) {
      // A single matching deny entry refuses the command in every window and webview, whatever
      // label patterns the entry carries.
      if (entry.context.matches(origin)) return std::nullopt;
    }
  }
  const auto allowed = allowed_.find(command);
  if (allowed == allowed_.end()) return std::nullopt;

  const TerminatedLabel window_label(window);
  const TerminatedLabel webview_label(webview);
  std::optional<std::vector<ResolvedCommand>> admitted;
  for (const ResolvedCommand& entry : allowed->second) {
    if (!entry.context.matches(origin) || !applies_to(entry, window_label, webview_label)) continue;
    // Created at the first match, so a returned list has at least one entry and refusal is always
    // nullopt, not an empty list.
    if (!admitted) admitted.emplace();
    admitted->push_back(entry);
  }
  return admitted;
}

}  // namespace corvel
