#pragma once
// Complete descriptions of a window and of a webview to create, handed to the runtime.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/scheme/http.h"
#include "runtime/types.h"

namespace corvel {

class WindowDispatch;
class WebviewDispatch;

struct WindowAttributes {
  std::string title = "Corvel App";
  std::optional<LogicalSize> inner_size;
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<LogicalPosition> position;  // only when both x and y were given
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool focused = true;
  bool focusable = true;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<Theme> theme;
  std::optional<Rgba> background_color;
  std::optional<PhysicalSize> prevent_overflow_margin;  // present: keep on screen with this margin
  std::optional<Image> icon;
  // Kept above this window and destroyed with it.
  std::optional<WindowId> transient_for;
};

struct InitializationScript {
  std::string script;
  bool for_main_frame_only = true;
};

struct WebviewAttributes {
  std::string url;  // set by webview preparation
  std::optional<std::string> user_agent;
  std::vector<InitializationScript> initialization_scripts;
  bool drag_drop_enabled = true;
  bool transparent = false;
  std::optional<Rgba> background_color;
  std::optional<std::filesystem::path> data_directory;
  bool incognito = false;
  std::optional<std::string> proxy_url;
  bool zoom_hotkeys_enabled = false;
  bool use_https_scheme = false;
  std::optional<bool> devtools;
  bool javascript_disabled = false;
  bool visible = true;
  bool focus = true;
  bool autoplay = false;
  bool clipboard = false;
  bool back_forward_navigation_gestures = false;
  std::optional<Rect> bounds;
  bool auto_resize = false;
  std::optional<std::filesystem::path> web_extensions_directory;
  // Web content in the web engine's bubblewrap sandbox, where it can start. Decided by the first
  // webview of a web context (the sandbox is the context's, set before its first web view).
  bool sandbox = true;
  // The webview whose page asked for this one (window.open, a link with a target): the new web view
  // is related to it (same web process and session, so `window.opener` works) and WebKit loads the
  // page's request itself. It is shown once WebKit says it is ready, sized by the page's window
  // features when they give a size, titled by its page, and the page's `window.close()` closes its
  // whole window.
  std::optional<WebviewId> opener;
};

enum class PageLoadEvent { Started, Finished };
enum class PermissionKind {
  Notifications,
  Geolocation,
  Camera,
  Microphone,
  CameraAndMicrophone,
  ScreenCapture,
  ClipboardRead,
  DeviceInfo,
  MediaKeys,
  PointerLock,
  StorageAccess,
  Other,
};
enum class PermissionAnswer { Allow, Deny, Default };
// What a page reading a permission (navigator.permissions.query) is told.
enum class PermissionState { Granted, Denied, Prompt };

// A page asks for a permission, or reads its state. WebKit does not say which frame asked; the
// runtime learns it from the frame itself (permission_frames) and otherwise takes the web view's
// address.
struct PermissionRequest {
  PermissionKind kind = PermissionKind::Other;
  std::string origin;  // "scheme://host[:port]", or "null" for opaque origins
  bool main_frame = true;
};

// Decisions kept from earlier runs, handed to the web engine before a page asks.
struct NotificationDecisions {
  std::vector<std::string> allowed;
  std::vector<std::string> denied;
};

// The one answer to a permission request, given on the main thread. Dropped unanswered, it refuses.
class PermissionReply {
 public:
  // Where the answer goes: the web engine's request, or a test's record.
  struct Target {
    virtual ~Target() = default;
    virtual void answer(bool allowed) = 0;
    // Asks the user (a question in the webview's window); the answer goes to the page, then to `then`.
    virtual void ask(std::function<void(bool allowed)> then) = 0;
  };
  explicit PermissionReply(std::unique_ptr<Target> target) : target_(std::move(target)) {}
  PermissionReply(PermissionReply&&) noexcept = default;
  PermissionReply& operator=(PermissionReply&& other) noexcept;
  PermissionReply(const PermissionReply&) = delete;
  PermissionReply& operator=(const PermissionReply&) = delete;
  ~PermissionReply();

  void allow() { give(true); }
  void deny() { give(false); }
  void ask(std::function<void(bool allowed)> then = {});

 private:
  void give(bool allowed);
  std::unique_ptr<Target> target_;
};

// What a webview needs of its own identity when its handlers are called.
struct DetachedWebview {
  std::string label;
  std::shared_ptr<WebviewDispatch> dispatcher;
};

// What started a navigation, as WebKit tells it: a script's `location` change, a frame's load and
// a window.open are `Other`.
enum class NavigationType { LinkClicked, FormSubmitted, FormResubmitted, BackForward, Reload, Other };

// A navigation or new-window request as WebKit reports it.
struct NavigationAction {
  std::string url;
  std::string source_url;  // the requesting web view's current address; empty when it has none
  bool user_gesture = false;
  bool link_click = false;
  NavigationType type = NavigationType::Other;
  bool redirect = false;  // the server answered an earlier request of this navigation with a redirect
  uint64_t input_serial = 0;  // the user's presses so far (runtime/loop/user_input.h)
};

// A main-frame load that failed before anything of its page was shown.
struct LoadFailure {
  enum class Kind {
    Network,  // no network, unknown host, refused connection, timeout, broken transport
    Tls,      // the server's certificate was not accepted
    Proxy,    // the proxy the address goes through refused to connect to it
    CredentialsDeclined,  // a user name and password were asked for it (by its proxy or its server) and not given
    // The server wants a certificate of the user's (mutual TLS, a smart card) and got none, or
    // refused the one it got.
    ClientCertificate,
    Other,    // anything else the web engine reports (unsupported scheme, missing file, ...)
  };
  enum class CertificateProblem { UnknownCa, BadIdentity, NotActivated, Expired, Revoked, Insecure, Other };
  Kind kind = Kind::Other;
  std::string url;      // the address it tried
  std::string message;  // the web engine's own text
  std::vector<CertificateProblem> certificate_problems;  // Tls only
  std::string proxy;         // Proxy: the proxy's address; CredentialsDeclined: the proxy that asked, empty for the server
  unsigned http_status = 0;  // Proxy only: the status it answered
  std::string realm;         // CredentialsDeclined only: what the credentials were for, as the asker named it
  std::string shown_url;     // the page still on show (the failed load never replaced it); empty for none
  bool certificate_presented = false;  // ClientCertificate only: one was offered and refused
};

// The web engine's process that ran a webview's page ended.
struct WebProcessTermination {
  enum class Reason {
    Crashed,              // it crashed, or something killed it
    ExceededMemoryLimit,  // the web engine stopped it for using too much memory
    TerminatedByEngine,   // the application asked for it (a page that stopped answering)
  };
  Reason reason = Reason::Crashed;
  std::string url;  // the address it was showing; empty when none
};

struct NewWindowAnswer {
  enum class Kind { Allow, Deny, Create } kind = Kind::Allow;
  WindowId window_id = 0;  // Create: the window whose first webview is handed to the web engine
};

struct PendingWebview {
  std::string label;
  WebviewAttributes attributes;
  std::map<std::string, SchemeHandler> uri_scheme_handlers;
  // Page-posted messages: the webview, the page address, the posted text.
  std::function<void(const DetachedWebview&, std::string uri, std::string body)> ipc_handler;
  std::function<bool(const NavigationAction&)> navigation_handler;
  std::function<void(const std::string& url, PageLoadEvent)> on_page_load_handler;
  // A main-frame load committed: the document that was there is gone.
  std::function<void()> load_committed_handler;
  // Every permission request goes here, answered through the reply (now or after asking the user).
  std::function<void(const PermissionRequest&, PermissionReply)> permission_handler;
  std::function<PermissionState(const PermissionRequest&)> permission_state_handler;
  // Asked once per web context, when the web engine first needs notification permissions.
  std::function<NotificationDecisions()> notification_decisions;
  std::function<NewWindowAnswer(const NavigationAction&)> new_window_handler;
  // A failed main-frame load: the address of a page to show instead, or none for the web
  // engine's own error page.
  std::function<std::optional<std::string>(const LoadFailure&)> load_failed_handler;
  // The page's web process ended (the page is gone; its requests were finished): the address of a
  // page to load instead, or none to reload the page.
  std::function<std::optional<std::string>(const WebProcessTermination&)> web_process_terminated_handler;
  // Download started: URL and proposed destination (may be changed); answers whether to proceed.
  std::function<bool(const std::string& url, std::filesystem::path& destination)> download_started_handler;
  std::function<void(const std::string& url, std::optional<std::filesystem::path> path, bool success)>
      download_completed_handler;
};

struct PendingWindow {
  std::string label;
  WindowAttributes attributes;
  std::optional<PendingWebview> webview;
  // Packs the window's menu bar into its vertical box (GtkWindow*, GtkBox*), before the webview.
  std::function<void(void* gtk_window, void* vbox)> attach_menu;
};

struct DetachedWindow {
  WindowId id = 0;
  std::string label;
  std::shared_ptr<WindowDispatch> dispatcher;
  std::optional<DetachedWebview> webview;
};

}  // namespace corvel
