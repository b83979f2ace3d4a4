#pragma once
// What an application hears of its launches: later launches of a single-instance application,
// and the links (URLs) given on any launch's command line.
#include <functional>
#include <string>

#include "runtime/desktop/instance_bus.h"

namespace corvel {

class AppHandle;

/// Called on the main thread for every later launch of a single-instance application, with that
/// launch's arguments (the first is the program path), working directory and activation token.
using LaunchHook = std::function<void(const AppHandle&, const Launch&)>;

/// Called on the main thread with each URL given on the command line of the first launch or of a
/// later one, in order, once the main window's first page has loaded.
using OpenUrlHook = std::function<void(const AppHandle&, const std::string& url)>;

}  // namespace corvel
