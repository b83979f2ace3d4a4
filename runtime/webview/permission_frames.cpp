/*
 * Keeps for each web view a list of permission calls that its subframes have announced and not yet
 * finished, so that a WebKit request can be traced to a frame. The injected script posts "ask"
 * before a wrapped call and "done" after it; `on_frame_message` turns these into additions to and
 * removals from the list. `take_frame_ask` matches a request to an entry by kind and consumes it,
 * and a newly committed page empties the list. The list hangs on the view object, so the functions
 * share it without any global state.
 */
#include "runtime/webview/permission_frames.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace corvel {
namespace {

// The script spells this name out in `messageHandlers.corvelPermissionFrame`, so the two must
// change together.
constexpr const char* kHandler = "corvelPermissionFrame";
constexpr const char* kAsksKey = "corvel-permission-frame-asks";

// Wraps, in frames below the top one, every function that can end in a permission request.
constexpr const char* kFramesScript = R"JS((function () {
  if (window.top === window) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.corvelPermissionFrame;
  if (!handler) return;
  var post = handler.postMessage.bind(handler);
  var origin = String(window.origin);
  var say = function (what, kind) { try { post(what + ' ' + kind + ' ' + origin); } catch (e) {} };
  var once = function (kind) { var said = false; return function () { if (!said) { said = true; say('done', kind); } }; };
  var wrap = function (owner, name, kind, callbacks) {
    if (!owner || typeof owner[name] !== 'function') return;
    var original = owner[name];
    var wrapped = function () {
      var args = Array.prototype.slice.call(arguments);
      var done = once(kind);
      say('ask', kind);
      if (callbacks) {
        [0, 1].forEach(function (i) {
          var f = args[i];
          if (typeof f === 'function') args[i] = function () { done(); return f.apply(this, arguments); };
        });
      }
      var result;
      try { result = original.apply(this, args); } catch (e) { done(); throw e; }
      if (result && typeof result.then === 'function') result.then(done, done);
      else if (!callbacks) setTimeout(done, 1000);
      return result;
    };
    Object.defineProperty(owner, name, {value: wrapped, writable: true, configurable: true});
  };
  var proto = function (name) { return window[name] && window[name].prototype; };
  wrap(window.Notification, 'requestPermission', 'notifications');
  wrap(proto('Geolocation'), 'getCurrentPosition', 'geolocation', true);
  wrap(proto('Geolocation'), 'watchPosition', 'geolocation', true);
  wrap(proto('MediaDevices'), 'getUserMedia', 'media');
  wrap(proto('MediaDevices'), 'getDisplayMedia', 'screen-capture');
  wrap(proto('MediaDevices'), 'enumerateDevices', 'device-info');
  wrap(proto('Clipboard'), 'read', 'clipboard-read');
  wrap(proto('Clipboard'), 'readText', 'clipboard-read');
  wrap(proto('Element'), 'requestPointerLock', 'pointer-lock');
  wrap(proto('Document'), 'requestStorageAccess', 'storage-access');
  wrap(proto('Navigator'), 'requestMediaKeySystemAccess', 'media-keys');
})();)JS";

// One announced call. Equal entries can stand side by side when a frame calls the same function
// twice; each "done" then removes one of them.
struct FrameAsk {
  // One of the words the script passes to `wrap`, such as "media"; `frame_word` must give the same
  // spelling.
  std::string kind;
  // The frame's `window.origin` as text, which is "null" for a frame with an opaque origin.
  std::string origin;
};

// Creates the list on first use. The view owns it and deletes it through the destroy callback, so
// the returned reference must not outlive the view.
std::vector<FrameAsk>& asks_of(WebKitWebView* view) {
  auto* asks = static_cast<std::vector<FrameAsk>*>(g_object_get_data(G_OBJECT(view), kAsksKey));
  if (!asks) {
    asks = new std::vector<FrameAsk>();
    g_object_set_data_full(G_OBJECT(view), kAsksKey, asks,
                           [](gpointer data) { delete static_cast<std::vector<FrameAsk>*>(data); });
  }
  return *asks;
}

// The script's word for a kind of request.
const char* frame_word(PermissionKind kind) {
  switch (kind) {
    case PermissionKind::Notifications: return "notifications";
    case PermissionKind::Geolocation: return "geolocation";
    // The script wraps `getUserMedia` as a whole and does not look at its constraints, so camera,
    // microphone and both together share one word.
    case PermissionKind::Camera:
    case PermissionKind::Microphone:
    case PermissionKind::CameraAndMicrophone: return "media";
    case PermissionKind::ScreenCapture: return "screen-capture";
    case PermissionKind::ClipboardRead: return "clipboard-read";
    case PermissionKind::DeviceInfo: return "device-info";
    case PermissionKind::MediaKeys: return "media-keys";
    case PermissionKind::PointerLock: return "pointer-lock";
    case PermissionKind::StorageAccess: return "storage-access";
    case PermissionKind::Other: break;
  }
  return "";
}

// "ask <kind> <origin>" or "done <kind> <origin>"; anything else is ignored.
void on_frame_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  // The signal was connected with `g_signal_connect_object`, which drops the handler when the view
  // goes, so this pointer is a live view.
  auto* view = static_cast<WebKitWebView*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  const std::string message = text ? text : "";
  g_free(text);
  // Splits at the first two spaces. In "ask media null", `first` is 3 and `second` is 9: the kind
  // is the 5 characters from index 4, and the origin is everything from index 10.
  const size_t first = message.find(' ');
  const size_t second = first == std::string::npos ? std::string::npos : message.find(' ', first + 1);
  // Drops messages with fewer than two spaces, and those above 4096 bytes, before anything is
  // stored.
  if (second == std::string::npos || message.size() > 4096) return;
  FrameAsk ask{message.substr(first + 1, second - first - 1), message.substr(second + 1)};
  const std::string_view what = std::string_view(message).substr(0, first);
  auto& asks = asks_of(view);
  if (what == "ask") {
    // A frame that keeps asking and never hears back should not grow the list for ever.
    if (asks.size() < 64) asks.push_back(std::move(ask));
  } else if (what == "done") {
    // Removes the oldest equal entry. If `take_frame_ask` has already consumed the ask and no
    // equal one is open, nothing is found and the "done" has no effect.
    auto found = std::find_if(asks.begin(), asks.end(),
                              [&](const FrameAsk& a) { return a.kind == ask.kind && a.origin == ask.origin; });
    if (found != asks.end()) asks.erase(found);
  }
}

// The frames of the previous page can no longer report "done", so their open asks are dropped lest
// they be matched to requests of the new page.
void on_load_committed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) asks_of(view).clear();
}

}  // namespace

void watch_permission_frames(WebKitWebView* view) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  // A content manager that already has the handler already has the script too.
  if (!webkit_user_content_manager_register_script_message_handler(content, kHandler)) return;
  // The part after "::" limits the signal to this one handler, as the manager may carry others.
  g_signal_connect_object(content, (std::string("script-message-received::") + kHandler).c_str(),
                          G_CALLBACK(on_frame_message), view, GConnectFlags(0));
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_committed), nullptr);
  // Injected into all frames because the asks come from subframes; the script itself returns at
  // once in the top one. Document start puts the wrappers in place before the page's own scripts
  // run.
  WebKitUserScript* script = webkit_user_script_new(kFramesScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  // The manager holds its own reference once the script is added.
  webkit_user_script_unref(script);
}

std::optional<std::string> take_frame_ask(WebKitWebView* view, PermissionKind kind) {
  auto& asks = asks_of(view);
  const std::string word = frame_word(kind);
  // The oldest ask of the kind wins, whatever its origin: with open "media" asks from A and then
  // B, the first camera request gets A and the next gets B.
  auto found = std::find_if(asks.begin(), asks.end(), [&](const FrameAsk& a) { return a.kind == word; });
  if (found == asks.end()) return std::nullopt;
  // Moved out before the erase, which destroys the entry.
  std::string origin = std::move(found->origin);
  asks.erase(found);
  return origin;
}

}  // namespace corvel
