/*
 * Resolves capabilities into two tables, allowed and denied, that map a command to entries of page
 * context, window globs, webview globs and an optional scope id. The resolver settles which
 * capabilities are in force, then takes each in turn: it checks labels, builds page contexts,
 * expands permissions and, if the capability applies here, adds an entry for each pairing of
 * context and command. Problems go to the shared diagnostics and do not stop the walk, so a caller
 * has to look there before it uses the tables.
 */
#include "tools/context/access_resolution.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/manager/label.h"

namespace corvel::context {
namespace {

// The backslash and `]` count too: a label with an escape is handled as a pattern, so check_labels
// does not look it up among the configured windows.
bool is_glob_char(char c) { return c == '*' || c == '?' || c == '[' || c == ']' || c == '\\'; }

bool has_glob_chars(const std::string& glob) {
  return std::any_of(glob.begin(), glob.end(), is_glob_char);
}

// Remote contexts are compared by the source of their URL pattern; is_local is compared as well,
// so the empty string used for a local one cannot match a remote one. Lists are compared in order:
// windows [a, b] and [b, a] make two entries.
bool same_entry(const ResolvedCommand& a, const ResolvedCommand& b) {
  const auto source = [](const ResolvedCommand& entry) {
    return entry.context.is_local() ? std::string() : entry.context.remote_url()->source;
  };
  return a.context.is_local() == b.context.is_local() && source(a) == source(b) && a.windows == b.windows &&
         a.webviews == b.webviews && a.scope_id == b.scope_id;
}

// Keeps one copy of an entry per command: two permissions of one capability that allow the same
// command with the same scope id leave a single entry.
void add_entry(CommandTable& table, const std::string& command, const ResolvedCommand& entry) {
  auto& entries = table[command];
  for (const ResolvedCommand& existing : entries) {
    if (same_entry(existing, entry)) return;
  }
  entries.push_back(entry);
}

std::vector<std::string> values(const std::vector<Located>& list) {
  std::vector<std::string> out;
  for (const Located& item : list) out.push_back(item.value);
  return out;
}

class Resolver {
 public:
  Resolver(const AccessInput& input, Diagnostics& diagnostics) : input_(input), diagnostics_(diagnostics) {}

  ResolvedTables run() {
    const std::set<std::string> in_force = capabilities_in_force();
    for (const Capability& capability : input_.capabilities) {
      // Used only after the three calls below, so a capability that is not in force still has its
      // labels, URLs and permissions checked.
      const bool listed = in_force.count(capability.identifier.value) > 0;
      check_labels(capability);
      auto contexts = execution_contexts(capability);
      GrantedCommands granted = granted_commands(capability);
      if (!listed) {
        diagnostics_.warning(capability.file, capability.identifier.place, capability.identifier.key,
                             "capability `" + capability.identifier.value +
                                 "` is not in force: the configuration's `app.security.capabilities` does not name it");
        continue;
      }
      // No `platforms` means every system, while a list without "linux", even an empty one, skips
      // the capability.
      if (capability.platforms &&
          std::find(capability.platforms->begin(), capability.platforms->end(), "linux") ==
              capability.platforms->end()) {
        continue;  // for other systems only
      }
      if (!grants_anything(capability, contexts, granted)) continue;
      for (const Grant& grant : grants(capability)) {
        // The scope is taken per permission entry, not per capability; otherwise the values
        // written beside one permission would also bind the commands of its neighbours.
        const std::optional<uint64_t> scope_id = scope_id_of(grant.commands.scope);
        for (const ExecutionContext& context : contexts) {
          // A local capability with one remote URL has two contexts, so a grant that allows three
          // commands makes six add_entry calls, all with the same scope id.
          const ResolvedCommand entry{context, values(capability.windows), values(capability.webviews), scope_id};
          for (const std::string& command : grant.commands.allow) add_entry(tables_.allowed_commands, command, entry);
          for (const std::string& command : grant.commands.deny) add_entry(tables_.denied_commands, command, entry);
        }
      }
    }
    // Moves the tables out of the member, so run() gives its full result once per Resolver.
    return std::move(tables_);
  }

 private:
  // Every capability, unless the configuration lists the ones in force.
  std::set<std::string> capabilities_in_force() {
    std::set<std::string> all;
    std::map<std::string, const Capability*> by_identifier;
    for (const Capability& capability : input_.capabilities) {
      // emplace keeps the first holder of an identifier, so a third duplicate is also reported
      // against the first.
      auto [at, fresh] = by_identifier.emplace(capability.identifier.value, &capability);
      if (!fresh) {
        diagnostics_.error(capability.file, capability.identifier.place, capability.identifier.key,
                           "duplicate capability identifier `" + capability.identifier.value + "`, also given in " +
                               at->second->file + ":" + std::to_string(at->second->identifier.place.line));
      }
      all.insert(capability.identifier.value);
    }
    if (!input_.listed) return all;
    std::set<std::string> listed;
    std::vector<std::string> known(all.begin(), all.end());
    for (const Located& reference : input_.references) {
      if (!all.count(reference.value)) {
        std::string message = "no capability has the identifier `" + reference.value + "`";
        if (!known.empty()) message += "; closest known: " + one_of(closest(reference.value, known));
        diagnostics_.error(input_.config_file, reference.place, reference.key, message);
      }
      listed.insert(reference.value);
    }
    // Inline capabilities are in force where they are written.
    for (const Capability& capability : input_.capabilities) {
      // rfind at position 0 is a prefix test. The file has to match as well, because a key is
      // relative to the file it comes from.
      if (capability.file == input_.config_file && capability.key.rfind("app.security.capabilities", 0) == 0) {
        listed.insert(capability.identifier.value);
      }
    }
    return listed;
  }

  // Checks the syntax of window and webview globs, then looks up plain window labels. With only
  // `main` configured, `main` passes, `side` is an error and `ma*` is not looked up. Webview
  // labels get the syntax check alone.
  void check_labels(const Capability& capability) {
    for (const auto* list : {&capability.windows, &capability.webviews}) {
      for (const Located& glob : *list) {
        if (auto problem = glob_problem(glob.value)) {
          diagnostics_.error(capability.file, glob.place, glob.key, *problem);
        }
      }
    }
    for (const Located& window : capability.windows) {
      // A value that glob_problem refuses was reported in the loop above; skipping it avoids a
      // second error at the same place.
      if (has_glob_chars(window.value) || glob_problem(window.value)) continue;
      const auto& labels = input_.window_labels;
      if (std::find(labels.begin(), labels.end(), window.value) != labels.end()) continue;
      std::string message = "no configured window has the label `" + window.value + "`";
      if (!labels.empty()) message += "; configured: " + one_of(labels);
      diagnostics_.error(capability.file, window.place, window.key, message);
    }
  }

  std::vector<ExecutionContext> execution_contexts(const Capability& capability) {
    std::vector<ExecutionContext> contexts;
    if (capability.local) contexts.push_back(ExecutionContext::local());
    for (const Located& url : capability.remote_urls) {
      // Patterns are shared by URL text across capabilities. A failed parse is not stored, so the
      // same bad URL is reported again wherever else it is written.
      auto shared = patterns_.find(url.value);
      if (shared == patterns_.end()) {
        auto pattern = RemoteUrlPattern::parse(url.value);
        if (!pattern) {
          diagnostics_.error(capability.file, url.place, url.key,
                             "cannot parse the URL pattern \"" + url.value + "\": " + pattern.error().to_string());
          continue;
        }
        shared = patterns_.emplace(url.value, *pattern).first;
      }
      contexts.push_back(ExecutionContext::remote(shared->second));
    }
    return contexts;
  }

  // What one permission entry of a capability grants: its commands, with the scope values of the
  // permissions it names and those written beside it.
  struct Grant {
    GrantedCommands commands;
  };

  // Expands the same permissions as granted_commands but keeps them apart, each with its own
  // scope. That method has to run first for the capability, since expansion problems are dropped
  // here.
  std::vector<Grant> grants(const Capability& capability) {
    std::vector<Grant> out;
    for (size_t i = 0; i < capability.permissions.size(); ++i) {
      const Located& permission = capability.permissions[i];
      // An unknown identifier has been reported with the file's shape.
      if (!input_.catalogue->knows(permission.value)) continue;
      std::string problem;
      auto commands = input_.catalogue->expand(permission.value, problem);
      if (!commands) continue;  // reported by granted_commands
      // The two lists are parallel, so `i` has to count skipped permissions too. Written values go
      // after the permission's own: own [A] and written [B] give [A, B].
      if (i < capability.permission_scopes.size()) {
        const ResolvedScope& written = capability.permission_scopes[i];
        commands->scope.allow.insert(commands->scope.allow.end(), written.allow.begin(), written.allow.end());
        commands->scope.deny.insert(commands->scope.deny.end(), written.deny.begin(), written.deny.end());
      }
      out.push_back({std::move(*commands)});
    }
    return out;
  }

  // Entries without scope values carry none; equal scopes share one id.
  std::optional<uint64_t> scope_id_of(const ResolvedScope& scope) {
    if (scope.allow.empty() && scope.deny.empty()) return std::nullopt;
    for (const auto& [id, existing] : tables_.command_scopes) {
      if (existing.allow == scope.allow && existing.deny == scope.deny) return id;
    }
    // Ids start at 1, and size plus one is free because nothing is removed from the map: with two
    // scopes stored, the next id is 3.
    const uint64_t id = tables_.command_scopes.size() + 1;
    tables_.command_scopes.emplace(id, scope);
    return id;
  }

  // Joins the commands of all permissions into flat lists, repeats included; run() uses them only
  // to learn whether there are any.
  GrantedCommands granted_commands(const Capability& capability) {
    GrantedCommands granted;
    for (const Located& permission : capability.permissions) {
      // An unknown identifier has been reported with the file's shape.
      if (!input_.catalogue->knows(permission.value)) continue;
      std::string problem;
      auto commands = input_.catalogue->expand(permission.value, problem);
      if (!commands) {
        diagnostics_.error(capability.file, permission.place, permission.key, problem);
        continue;
      }
      granted.allow.insert(granted.allow.end(), commands->allow.begin(), commands->allow.end());
      granted.deny.insert(granted.deny.end(), commands->deny.begin(), commands->deny.end());
    }
    return granted;
  }

  // The first reason that applies is the one reported. A capability that only denies passes
  // without windows or webviews, and its entries reach the deny table with empty lists.
  bool grants_anything(const Capability& capability, const std::vector<ExecutionContext>& contexts,
                       const GrantedCommands& granted) {
    std::string why;
    if (granted.allow.empty() && granted.deny.empty()) {
      why = "its permissions allow and deny no command";
    } else if (contexts.empty()) {
      why = "it applies to no page: `local` is false and no remote URL is given";
    } else if (capability.windows.empty() && capability.webviews.empty() && !granted.allow.empty()) {
      why = "it names no window and no webview";
    }
    if (why.empty()) return true;
    diagnostics_.warning(capability.file, capability.identifier.place, capability.identifier.key,
                         "capability `" + capability.identifier.value + "` grants nothing: " + why);
    return false;
  }

  const AccessInput& input_;
  Diagnostics& diagnostics_;
  ResolvedTables tables_;
  std::map<std::string, std::shared_ptr<const RemoteUrlPattern>> patterns_;
};

}  // namespace

std::optional<std::string> glob_problem(const std::string& glob) {
  if (glob.empty()) return "an empty pattern matches no label";
  for (size_t i = 0; i < glob.size(); ++i) {
    const char c = glob[i];
    if (c == '\\') {
      if (i + 1 == glob.size()) return "cannot parse the glob \"" + glob + "\": it ends in a lone `\\`";
      // Steps over the escaped character whatever it is, so `\*` is neither a wildcard nor checked
      // as a label character.
      ++i;
      continue;
    }
    if (c == '[') {
      // In `[]a]` the search starts at offset 2 and closes at 3; `[]` alone finds no close and is
      // an error at offset 0. Members of the class are not checked as label characters.
      size_t close = i + 1;
      if (close < glob.size() && (glob[close] == '!' || glob[close] == '^')) ++close;
      if (close < glob.size() && glob[close] == ']') ++close;  // a leading "]" is a member
      close = glob.find(']', close);
      if (close == std::string::npos) {
        return "cannot parse the glob \"" + glob + "\": the `[` at offset " + std::to_string(i) + " is never closed";
      }
      i = close;
      continue;
    }
    if (c == '*' || c == '?') continue;
    // Tests one byte at a time, so bytes from 0x80 up, which in UTF-8 are parts of longer
    // characters, are let through without a message.
    if (!is_label_valid(std::string_view(&glob[i], 1)) && static_cast<unsigned char>(c) < 0x80) {
      return "the glob \"" + glob + "\" can never match: labels hold only letters, digits and -, /, :, _ (found `" +
             std::string(1, c) + "`)";
    }
  }
  return std::nullopt;
}

ResolvedTables resolve_access_tables(const AccessInput& input, Diagnostics& diagnostics) {
  return Resolver(input, diagnostics).run();
}

}  // namespace corvel::context
