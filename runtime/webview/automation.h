#pragma once
// WebDriver: the automation-enabled web context answers WebKit's automation sessions.
#include <webkit2/webkit2.h>

#include <memory>

namespace corvel {

class RuntimeContext;

// Connects "automation-started" on the context; sessions are given the first web view the runtime
// holds that is controlled by automation.
void connect_automation(WebKitWebContext* web_context, std::shared_ptr<RuntimeContext> context);

}  // namespace corvel
