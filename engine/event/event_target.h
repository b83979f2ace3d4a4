#pragma once
// Where an emission is aimed, or what a subscription accepts. JSON form: {"kind": ..., "label": ...}
// with "label" only for the labelled kinds.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "runtime/result.h"

namespace corvel {

class EventTarget {
 public:
  enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };

  static EventTarget any() { return EventTarget(Kind::Any, {}); }
  static EventTarget any_label(std::string label) { return EventTarget(Kind::AnyLabel, std::move(label)); }
  static EventTarget app() { return EventTarget(Kind::App, {}); }
  static EventTarget window(std::string label) { return EventTarget(Kind::Window, std::move(label)); }
  static EventTarget webview(std::string label) { return EventTarget(Kind::Webview, std::move(label)); }
  static EventTarget webview_window(std::string label) { return EventTarget(Kind::WebviewWindow, std::move(label)); }
  // Everything under the label, whatever its kind.
  static EventTarget labeled(std::string label) { return any_label(std::move(label)); }

  Kind kind() const { return kind_; }
  bool has_label() const { return kind_is_labelled(kind_); }
  // Empty for the kinds without a label.
  const std::string& label() const { return label_; }

  nlohmann::json to_json() const;
  static Result<EventTarget, std::string> from_json(const nlohmann::json& value);

  static bool kind_is_labelled(Kind kind);
  static std::string_view kind_name(Kind kind);

  bool operator==(const EventTarget&) const = default;

 private:
  EventTarget(Kind kind, std::string label) : kind_(kind), label_(std::move(label)) {}
  Kind kind_;
  std::string label_;
};

// So that nlohmann::json(target) works.
void to_json(nlohmann::json& out, const EventTarget& target);

}  // namespace corvel
