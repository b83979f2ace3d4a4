#pragma once
// An application's say over where its pages go: for every navigation and every new-window
// request (window.open, a link with a target) it chooses to let it happen, to open a window
// related to the requesting webview, to hand the address to the desktop, or to refuse.
#include <functional>
#include <memory>
#include <string>

#include "runtime/dispatch.h"
#include "runtime/pending.h"
#include "runtime/types.h"

namespace corvel {

class AppManager;

/// What a page asked for: a navigation of its webview or a new window.
struct NavigationRequest {
  /// A navigation of the requesting webview, or a request for a new window.
  enum class Kind { Navigation, NewWindow };
  Kind kind = Kind::Navigation;  ///<  which of the two
  std::string url;  ///<  the address asked for
  /// Origin of the page shown in the requesting webview ("null" when it has none). WebKit does not
  /// say which frame asked, so a frame's request carries its top-level page's origin.
  std::string frame_origin;
  bool user_gesture = false;  ///<  WebKit says the user's click or key led to it
  bool link_click = false;  ///<  the user followed a link
  NavigationType type = NavigationType::Other;  ///< a link, a form, history, a reload, or a script or frame
  bool redirect = false;  ///<  a server's redirect of a load already under way
  std::string webview_label;  ///<  the requesting webview
  bool from_popup = false;  ///< the requesting webview was itself opened by a page
  uint64_t input_serial = 0;  ///< the user's presses so far: which gesture a request comes with
};

/// The pop-ups one page (with the pop-ups it opened, and theirs) keeps open at most.
constexpr size_t kMaxOpenPopups = 20;

/// What becomes of a navigation or new-window request.
enum class NavigationChoice {
  Allow,          ///< a navigation goes ahead; a new-window request gets WebKit's default (no view)
  CreateRelated,  ///< a new window whose webview is related to the requester; a navigation goes ahead
  OpenOutside,    ///< the desktop's default handler opens the address; the webview stays where it is
  Deny,  ///<  nothing happens (the policy logs why)
  Refuse,         ///< denied, and the window shows a notice saying so (a form that was not sent)
};

/// An application's navigation policy (Builder::navigation_policy()).
struct NavigationPolicy {
  /// Decides each request, on the main thread.
  std::function<NavigationChoice(const NavigationRequest&)> decide;
  /// Inner size of a related window when the page's window features give none.
  LogicalSize popup_size{480, 640};
};

/// The request for a navigation action WebKit reported.
NavigationRequest navigation_request(NavigationRequest::Kind kind, const NavigationAction& action,
                                     const std::string& webview_label, bool from_popup);

/// Whether the webview goes ahead with a navigation the hooks allowed, after the policy's choice;
/// a refusal shows its notice in the webview's window.
bool follow_navigation_policy(const NavigationPolicy& policy, const NavigationRequest& request,
                              WebviewDispatch& webview);

/// The answer to a new-window request, creating the related window when the policy says so.
NewWindowAnswer answer_new_window(const std::shared_ptr<AppManager>& manager, const NavigationPolicy& policy,
                                  const NavigationRequest& request);

}  // namespace corvel
