#pragma once
// Scripts the engine runs in a page's main frame. Those sent before the first load commit wait
// for it and then run in the order they were sent.
#include <webkit2/webkit2.h>

#include <string>

namespace corvel {

void eval_script(WebKitWebView* view, std::string script);
// Evaluates the first callback script of a loop turn at once and collects the rest of the turn
// into one script. Scripts sent with `eval_script` meanwhile run after the collected ones, as
// they would have one by one. Failures are not reported: a page that cannot take an answer
// simply does not see it.
void eval_callback_script(WebKitWebView* view, std::string script);
// At the first commit: runs and forgets the waiting scripts.
void flush_pending_scripts(WebKitWebView* view);
// Runs the script at once; a failure is logged with the error text alone.
void evaluate_now(WebKitWebView* view, const std::string& script);

}  // namespace corvel
