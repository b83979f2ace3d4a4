#pragma once
// Which subscriptions one emission reaches, decided by the subscription's target.
#include <string>

#include "engine/event/event_target.h"

namespace corvel {

class EmitFilter {
 public:
  // Emission aimed at a target (`Any` reaches every subscription).
  EmitFilter(EventTarget target) : scope_(Scope::Target), target_(std::move(target)) {}  // NOLINT
  // Emission without a target.
  static EmitFilter all() { return EmitFilter(EventTarget::any()); }
  // A window's own events: `Any`, and `Window` or `WebviewWindow` with its label (not `AnyLabel`).
  static EmitFilter window_scoped(std::string label) {
    return EmitFilter(Scope::Window, EventTarget::any_label(std::move(label)));
  }
  // A webview's own events: `Any`, and `Webview` or `WebviewWindow` with its label (not `AnyLabel`).
  static EmitFilter webview_scoped(std::string label) {
    return EmitFilter(Scope::Webview, EventTarget::any_label(std::move(label)));
  }

  bool accepts(const EventTarget& subscription) const;

 private:
  enum class Scope { Target, Window, Webview };
  EmitFilter(Scope scope, EventTarget target) : scope_(scope), target_(std::move(target)) {}
  bool accepts_aimed(const EventTarget& subscription) const;

  Scope scope_;
  EventTarget target_;
};

}  // namespace corvel
