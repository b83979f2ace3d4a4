/*
 * Decides whether one emission reaches one subscription by comparing the kinds and labels of their
 * targets. An Any subscription is accepted before the scope is looked at.
 */
#include "engine/event/emit_filter.h"

namespace corvel {

namespace {
using Kind = EventTarget::Kind;
}  // namespace

bool EmitFilter::accepts(const EventTarget& subscription) const {
  if (subscription.kind() == Kind::Any) return true;
  const Kind kind = subscription.kind();
  const bool same_label = subscription.has_label() && subscription.label() == target_.label();
  switch (scope_) {
    case Scope::Target: return accepts_aimed(subscription);
    // A scoped filter carries its label in an AnyLabel target, whose kind is not consulted here.
    case Scope::Window: return same_label && (kind == Kind::Window || kind == Kind::WebviewWindow);
    case Scope::Webview: return same_label && (kind == Kind::Webview || kind == Kind::WebviewWindow);
  }
  return false;
}

bool EmitFilter::accepts_aimed(const EventTarget& subscription) const {
  const Kind kind = subscription.kind();
  switch (target_.kind()) {
    case Kind::Any: return true;
    case Kind::App: return kind == Kind::App;
    // Without has_label(), an App subscription, whose label is empty, would match an empty target
    // label.
    case Kind::AnyLabel: return subscription.has_label() && subscription.label() == target_.label();
    case Kind::Window:
    case Kind::Webview:
    case Kind::WebviewWindow:
      // Aimed at Window "main", this accepts Window "main" and AnyLabel "main" but not
      // WebviewWindow "main".
      return subscription.label() == target_.label() && (kind == Kind::AnyLabel || kind == target_.kind());
  }
  return false;
}

}  // namespace corvel
