/*
 * Carries out what an application's navigation policy decides. A reported action becomes a
 * NavigationRequest, `decide` picks a choice, and the choice turns into a yes or no for a
 * navigation or a NewWindowAnswer for a new window, with any side effect done on the way: handing
 * the address to the desktop, showing a notice or building a window. Pop-ups must also pass a
 * gesture check and a count of open ones, whose state lives in function statics without a lock, so
 * new-window requests have to stay on the main thread. A failed side effect is logged and never
 * turns a denial into a permission.
 */
#include "engine/manager/navigation_policy.h"

#include <atomic>
#include <map>
#include <optional>
#include <string_view>

#include "engine/app_manager.h"
#include "engine/manager/webview_preparation.h"
#include "engine/manager/window_builder.h"
#include "engine/url/address_for_log.h"
#include "engine/webview/open_outside.h"
#include "runtime/desktop/engine_texts.h"
#include "runtime/log.h"

namespace corvel {
namespace {

constexpr const char* kTarget = "corvel::manager::webview";

// A failure ends in the log, because the callers answer no to the webview whether or not the
// desktop took the address.
void hand_out(const std::string& url) {
  if (auto opened = open_outside(url); !opened) log::warn(kTarget, opened.error().to_string());
}

bool is_form(NavigationType type) {
  return type == NavigationType::FormSubmitted || type == NavigationType::FormResubmitted;
}

// What the window says when the policy refused the page something: a form that was not sent
// would otherwise look like a button that does nothing.
std::string refusal_notice(const NavigationRequest& request) {
  // An address without an origin, such as a `mailto:` one, gives "null", which would tell the user
  // nothing, so the notice names the address in its log form instead.
  std::string origin = window_origin(request.url);
  if (origin == "null") origin = address_for_log(request.url);
  return is_form(request.type)
             ? engine_text_format("The form was not sent: %s is not one of the sites this application trusts.",
                                  origin.c_str())
             : engine_text_format("%s was not opened: it is not one of the sites this application trusts.", origin.c_str());
}

void show_refusal(WebviewDispatch& webview, const NavigationRequest& request) {
  if (auto shown = webview.show_notice(refusal_notice(request)); !shown) {
    log::warn(kTarget, "failed to show a notice in " + request.webview_label + ": " + shown.error().to_string());
  }
}

constexpr std::string_view kPopupInfix = "-popup-";

// Labels of related windows: the opener's label and a number never used before in this process.
std::string related_label(const std::string& opener) {
  // One counter serves every opener, and nesting extends the label: "main" may open
  // "main-popup-1", whose own pop-up is then "main-popup-1-popup-2". popup_allowed() relies on
  // this shape to find a family.
  static std::atomic<unsigned> next{1};
  return opener + std::string(kPopupInfix) + std::to_string(next.fetch_add(1));
}

// Whether a page may open this pop-up, as browsers keep pop-ups: one user gesture opens one
// (WebKit says "gesture" for every window.open a click handler makes), and a page with its
// pop-ups keeps at most `kMaxOpenPopups` open. A refusal is logged once per gesture: a page may
// ask a thousand times in one handler. Main thread, where every new-window request comes.
bool popup_allowed(const AppManager& manager, const NavigationRequest& request) {
  // Both start empty, and an empty optional equals no serial, so the first gesture is neither
  // spent nor already warned about.
  static std::optional<uint64_t> used_gesture, warned_gesture;
  auto refuse = [&](const std::string& why) {
    if (!request.user_gesture || warned_gesture != request.input_serial) {
      log::warn(kTarget, "refused a pop-up for `" + address_for_log(request.url) + "` from " + request.webview_label +
                             ": " + why);
    }
    if (request.user_gesture) warned_gesture = request.input_serial;
    return false;
  };
  if (request.user_gesture && used_gesture == request.input_serial) {
    return refuse("its user gesture already opened one");
  }
  // Cutting at the first infix puts nested pop-ups in their root page's family:
  // "main-popup-3-popup-7" gives "main-popup-". A label without the infix is kept whole, so "main"
  // gives the same prefix, which "main" itself does not start with and so is not counted.
  std::string family = request.webview_label.substr(0, request.webview_label.find(kPopupInfix)) + std::string(kPopupInfix);
  size_t open = 0;
  // The registry's mutex is held during the callback and is not recursive, so nothing in it may
  // call back into the registry.
  manager.webviews().with_webviews([&](const std::map<std::string, Webview>& webviews) {
    for (const auto& [label, webview] : webviews) open += label.starts_with(family);
  });
  // With 19 open one more is allowed; with 20 the request is refused.
  if (open >= kMaxOpenPopups) return refuse("the page keeps " + std::to_string(open) + " pop-ups open, the most it may");
  // The gesture is spent only once both checks have passed, so a refusal over the count leaves it
  // unspent.
  if (request.user_gesture) used_gesture = request.input_serial;
  return true;
}

// The opener must still be registered, since its handle supplies the application, the parent
// window and the related webview. The new window's id is what the caller passes back in its
// answer.
EngineResult<WindowId> create_related_window(const std::shared_ptr<AppManager>& manager,
                                             const NavigationPolicy& policy, const NavigationRequest& request) {
  auto opener = manager->webviews().get(request.webview_label);
  if (!opener) return fail(Error(Error::Kind::WebviewNotFound));
  std::string label = related_label(request.webview_label);
  WindowBuilder window(opener->app_handle(), label);
  window.attributes.title = request.url;  // until its page gives a title
  window.attributes.inner_size = policy.popup_size;
  window.attributes.transient_for = opener->dispatcher().window_id();
  WebviewBuilder webview(label, WebviewUrl{WebviewUrl::Kind::External, request.url});
  // Besides relating the two webviews, this marks the new one as a pop-up: the handlers installed
  // by prepare_webview() derive `from_popup` from whether an opener is set.
  webview.attributes.opener = opener->dispatcher().webview_id();
  auto created = window.with_webview(std::move(webview));
  if (!created) return fail(std::move(created).error());
  return created->first.dispatcher().window_id();
}

}  // namespace

NavigationRequest navigation_request(NavigationRequest::Kind kind, const NavigationAction& action,
                                     const std::string& webview_label, bool from_popup) {
  // The values are matched to NavigationRequest's fields by position, so reordering or inserting a
  // field there means changing this list too.
  return {kind,         action.url,    window_origin(action.source_url), action.user_gesture, action.link_click,
          action.type,  action.redirect, webview_label, from_popup, action.input_serial};
}

bool follow_navigation_policy(const NavigationPolicy& policy, const NavigationRequest& request,
                              WebviewDispatch& webview) {
  switch (policy.decide(request)) {
    case NavigationChoice::Allow:
    case NavigationChoice::CreateRelated:
      return true;
    case NavigationChoice::OpenOutside:
      hand_out(request.url);
      return false;
    case NavigationChoice::Deny:
      return false;
    case NavigationChoice::Refuse:
      show_refusal(webview, request);
      return false;
  }
  // Reached only when `decide` returns a value outside the enumeration; the navigation is then
  // refused.
  return false;
}

NewWindowAnswer answer_new_window(const std::shared_ptr<AppManager>& manager, const NavigationPolicy& policy,
                                  const NavigationRequest& request) {
  switch (policy.decide(request)) {
    case NavigationChoice::Allow:
      return {NewWindowAnswer::Kind::Allow};
    case NavigationChoice::OpenOutside:
      hand_out(request.url);
      return {NewWindowAnswer::Kind::Deny};
    case NavigationChoice::Deny:
      return {NewWindowAnswer::Kind::Deny};
    case NavigationChoice::Refuse:
      // The opener may have left the registry by now; the request is then denied without a notice.
      if (auto opener = manager->webviews().get(request.webview_label)) show_refusal(opener->dispatcher(), request);
      return {NewWindowAnswer::Kind::Deny};
    case NavigationChoice::CreateRelated: {
      // Checked before a label is drawn or a window built, so a refused request costs neither.
      if (!popup_allowed(*manager, request)) return {NewWindowAnswer::Kind::Deny};
      auto id = create_related_window(manager, policy, request);
      if (id) return {NewWindowAnswer::Kind::Create, *id};
      log::error(kTarget, "failed to open a window for `" + address_for_log(request.url) + "`: " + id.error().to_string());
      return {NewWindowAnswer::Kind::Deny};
    }
  }
  return {NewWindowAnswer::Kind::Deny};
}

}  // namespace corvel
