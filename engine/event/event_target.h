#pragma once
// Where an emission is aimed, or what a subscription accepts. JSON form: {"kind": ..., "label": ...}
// with "label" only for the labelled kinds.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "runtime/result.h"

namespace corvel {

/// Where an emission is aimed, or which emissions a subscription accepts.
class EventTarget {
 public:
  /// Every listener; any kind with a label; the application; a window; a webview; a webview's window.
  enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };

  /// Every listener.
  static EventTarget any() { return EventTarget(Kind::Any, {}); }
  /// Everything under the label, whatever its kind.
  static EventTarget any_label(std::string label) { return EventTarget(Kind::AnyLabel, std::move(label)); }
  /// The application's own listeners.
  static EventTarget app() { return EventTarget(Kind::App, {}); }
  /// The window with this label.
  static EventTarget window(std::string label) { return EventTarget(Kind::Window, std::move(label)); }
  /// The webview with this label.
  static EventTarget webview(std::string label) { return EventTarget(Kind::Webview, std::move(label)); }
  /// The window of the webview with this label.
  static EventTarget webview_window(std::string label) { return EventTarget(Kind::WebviewWindow, std::move(label)); }
  /// Everything under the label, whatever its kind.
  static EventTarget labeled(std::string label) { return any_label(std::move(label)); }

  /// Its kind.
  Kind kind() const { return kind_; }
  /// Whether its kind carries a label.
  bool has_label() const { return kind_is_labelled(kind_); }
  /// Empty for the kinds without a label.
  const std::string& label() const { return label_; }

  /// The JSON form {"kind": ..., "label": ...}.
  nlohmann::json to_json() const;
  /// Reads the JSON form, or says what is wrong with it.
  static Result<EventTarget, std::string> from_json(const nlohmann::json& value);

  /// Whether targets of this kind carry a label.
  static bool kind_is_labelled(Kind kind);
  /// The kind's name in the JSON form ("Any", "Window", ...).
  static std::string_view kind_name(Kind kind);

  /// Same kind and label.
  bool operator==(const EventTarget&) const = default;

 private:
  EventTarget(Kind kind, std::string label) : kind_(kind), label_(std::move(label)) {}
  Kind kind_;
  std::string label_;
};

/// So that nlohmann::json(target) works.
void to_json(nlohmann::json& out, const EventTarget& target);

}  // namespace corvel
