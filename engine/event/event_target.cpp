/*
 * Converts event targets to and from their JSON form, with one name table serving both directions.
 * kind_is_labelled decides both whether a label is written and whether one is required, so a
 * target written by to_json is read back as an equal one.
 */
#include "engine/event/event_target.h"

#include <array>
#include <optional>
#include <utility>

namespace corvel {

namespace {
using Kind = EventTarget::Kind;

// A new kind needs a row here: without it, kind_name falls back to "Any" and from_json refuses the
// name. The list in from_json's error text is kept by hand and has to follow.
constexpr std::array<std::pair<Kind, std::string_view>, 6> kKindNames{{
    {Kind::Any, "Any"},
    {Kind::AnyLabel, "AnyLabel"},
    {Kind::App, "App"},
    {Kind::Window, "Window"},
    {Kind::Webview, "Webview"},
    {Kind::WebviewWindow, "WebviewWindow"},
}};

std::optional<Kind> kind_from_name(std::string_view name) {
  for (const auto& [kind, text] : kKindNames) {
    if (text == name) return kind;
  }
  return std::nullopt;
}
}  // namespace

// Written as an exclusion, so a newly added kind counts as labelled unless it is named here.
bool EventTarget::kind_is_labelled(Kind kind) { return kind != Kind::Any && kind != Kind::App; }

std::string_view EventTarget::kind_name(Kind kind) {
  for (const auto& [k, text] : kKindNames) {
    if (k == kind) return text;
  }
  return "Any";
}

nlohmann::json EventTarget::to_json() const {
  // nlohmann::json keeps object members sorted, and "kind" sorts before "label".
  nlohmann::json out = nlohmann::json::object();
  out["kind"] = std::string(kind_name(kind_));
  if (has_label()) out["label"] = label_;
  return out;
}

Result<EventTarget, std::string> EventTarget::from_json(const nlohmann::json& value) {
  if (!value.is_object()) {
    return fail(std::string("invalid type: expected an event target object, got ") + value.type_name());
  }
  auto kind_member = value.find("kind");
  if (kind_member == value.end()) return fail(std::string("missing field `kind`"));
  if (!kind_member->is_string()) return fail(std::string("invalid type: `kind` must be a string"));
  auto kind = kind_from_name(kind_member->get_ref<const std::string&>());
  if (!kind) {
    return fail("unknown variant `" + kind_member->get<std::string>() +
                "`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`");
  }
  // A label sent with these kinds is dropped, so {"kind": "App", "label": "x"} equals
  // EventTarget::app().
  if (!kind_is_labelled(*kind)) return EventTarget(*kind, {});
  auto label = value.find("label");
  if (label == value.end()) return fail(std::string("missing field `label`"));
  if (!label->is_string()) return fail(std::string("invalid type: `label` must be a string"));
  return EventTarget(*kind, label->get<std::string>());
}

// Found by argument-dependent lookup, so it has to stay in the namespace of EventTarget.
void to_json(nlohmann::json& out, const EventTarget& target) { out = target.to_json(); }

}  // namespace corvel
