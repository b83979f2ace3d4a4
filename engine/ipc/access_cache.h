#pragma once
// The access decision of a caller, made once and remembered: whether its address is local, and
// which entries admit a command from it in one window and webview. The admitted path then takes
// no lock and runs no URL pattern; a scheme registered later, another application or another
// address makes a fresh decision.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/ipc/authority.h"

namespace corvel {

class AppManager;

struct AccessDecision {
  bool local = false;
  bool has_app_manifest = false;
  // Null when nothing admits the command.
  std::shared_ptr<const std::vector<ResolvedCommand>> entries;
};

// Decides on first sight of (application, command, window, webview, address), from then on
// answers from the calling thread's memory. The origin is classified before the authority is
// locked, so no lock is held while another subsystem's is taken. The reference stays valid until
// the calling thread decides again.
const AccessDecision& decide_access(const AppManager& app, std::string_view command, std::string_view window,
                                    std::string_view webview, std::string_view url);

}  // namespace corvel
