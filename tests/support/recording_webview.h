/*
 * Stands in for a real webview so that code which sends scripts to one can be tested without a
 * window. eval_script reports success and keeps the text in a public vector for the test to
 * inspect; the other operations that return a result fail with one shared error, built by error()
 * and wrapped by refused().
 */
#pragma once
// A webview dispatcher for unit tests: records the scripts evaluated in it and refuses every
// other native operation.
#include <optional>
#include <string>
#include <vector>

#include "runtime/dispatch.h"

namespace corvel::testing_support {

class ScriptRecorder final : public WebviewDispatch {
 public:
  // In the order of the calls, duplicates included; nothing here empties it.
  std::vector<std::string> scripts;

  WebviewId webview_id() const override { return 0; }
  WindowId window_id() const override { return 0; }
  // The listener is dropped, so it gets no events, and the returned id is 0 for each registration.
  uint32_t on_webview_event(WebviewEventListener) override { return 0; }
  // Success means only that the script was stored: it is not run.
  RuntimeResult<void> eval_script(std::string script) override {
    scripts.push_back(std::move(script));
    return {};
  }
  RuntimeResult<void> print() override { return refused(); }
  RuntimeResult<void> close() override { return refused(); }
  RuntimeResult<void> show() override { return refused(); }
  RuntimeResult<void> hide() override { return refused(); }
  RuntimeResult<void> set_position(Position) override { return refused(); }
  RuntimeResult<void> set_size(Size) override { return refused(); }
  RuntimeResult<void> set_focus() override { return refused(); }
  RuntimeResult<void> navigate(std::string) override { return refused(); }
  RuntimeResult<void> reparent(WindowId) override { return refused(); }
  RuntimeResult<void> set_auto_resize(bool) override { return refused(); }
  RuntimeResult<void> set_zoom(double) override { return refused(); }
  RuntimeResult<void> set_background_color(std::optional<Rgba>) override { return refused(); }
  RuntimeResult<void> clear_all_browsing_data() override { return refused(); }
  RuntimeResult<void> show_notice(std::string) override { return refused(); }
  RuntimeResult<void> ask_permission(PermissionKind, std::string, std::function<void(bool)>) override {
    return refused();
  }
  RuntimeResult<void> show_notification(std::string, std::string) override { return refused(); }
  // These two return a value type, so they cannot use refused() and wrap the same error
  // themselves.
  RuntimeResult<PhysicalPosition> position() const override { return fail(error()); }
  RuntimeResult<PhysicalSize> size() const override { return fail(error()); }

 private:
  static RuntimeError error() { return RuntimeError(RuntimeError::Kind::FailedToSendMessage); }
  static RuntimeResult<void> refused() { return fail(error()); }
};

}  // namespace corvel::testing_support
