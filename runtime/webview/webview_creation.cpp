/*
 * Builds a web view in stages whose order matters: validate the proxy, pick a WebKit context,
 * create the view, attach its native record, connect handlers, place it in the window, then add
 * scripts and schemes and start loading. The pending webview is moved into the native record,
 * which the handlers use from then on. A view opened by a page takes its opener's context and
 * skips the steps that configure a context. The shared context store tracks each label, so a
 * failure after the context is acquired must release it.
 */
#include "runtime/webview/webview_creation.h"

#include "runtime/webview/automation.h"
#include "runtime/webview/drag_drop.h"
#include "runtime/window/edge_resize.h"
#include "runtime/webview/local_file_links.h"
#include "runtime/webview/mouse_buttons.h"
#include "runtime/native_data.h"
#include "runtime/webview/page_opened_view.h"
#include "runtime/webview/host_prefetch.h"
#include "runtime/webview/proxy_url.h"
#include "runtime/webview/sandbox.h"
#include "runtime/dialogs/client_certificates.h"
#include "runtime/dialogs/proxy_credentials.h"
#include "runtime/dialogs/site_credentials.h"
#include "runtime/dialogs/unresponsive_dialog.h"
#include "runtime/scheme/scheme_request.h"
#include "runtime/webview/script_messages.h"
#include "runtime/webview/webview_bounds.h"
#include "runtime/webview/webview_dispatcher.h"
#include "runtime/webview/webview_handlers.h"
#include "runtime/webview/webview_settings.h"
#include "runtime/webview/permissions.h"
#include "runtime/webview/web_process_termination.h"
#include "runtime/window/window_geometry.h"

namespace corvel {
namespace {

// The context a new web view runs in: the shared one of its data directory, or a fresh ephemeral
// one for an incognito webview (the shared record still lists its label).
struct ChosenContext {
  WebKitWebContext* context = nullptr;  // a reference of ours
  bool automation = false;
  bool ephemeral = false;
};

// Both paths hand the caller a reference it must drop: an extra one on the shared context, or the
// initial one on the ephemeral context. The shared context is acquired even for an incognito
// webview, so a later release by key and label finds a matching entry.
ChosenContext choose_context(const std::shared_ptr<RuntimeContext>& runtime, const WebContextStore::Key& key,
                             const std::string& label, bool incognito, bool sandbox,
                             const std::function<NotificationDecisions()>& decisions) {
  // Runs only when the store makes a new context, so signals are connected once per context and
  // not once per webview. The sandbox choice and notification decisions of the webview that causes
  // the creation therefore hold for later ones with the same key. It must not call back into the
  // store, whose mutex is held and is not recursive.
  auto on_created = [&runtime, sandbox, &decisions](WebKitWebContext* created, bool automation) {
    connect_download_handlers(created);
    connect_notification_decisions(created, decisions);
    if (automation) connect_automation(created, runtime);
    if (sandbox) enable_sandbox_where_possible(created);
  };
  WebContextStore::Acquired shared =
      runtime->web_contexts.acquire(key, label, automation_requested_by_environment(), on_created);
  if (!incognito) return {WEBKIT_WEB_CONTEXT(g_object_ref(shared.context)), shared.automation, false};
  WebKitWebContext* ephemeral = webkit_web_context_new_ephemeral();
  connect_download_handlers(ephemeral);
  connect_notification_decisions(ephemeral, decisions);
  if (sandbox) enable_sandbox_where_possible(ephemeral);
  return {ephemeral, false, true};
}

// A view for a page's new-window request must be related to the requesting view, whose context
// it then shares; it keeps a content manager of its own for its own scripts. WebKit takes such a
// view's automation from the view it is related to and refuses to be told it again.
WebKitWebView* new_web_view(const ChosenContext& chosen, bool autoplay, WebKitWebView* related) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitWebsitePolicies* policies =
      autoplay ? webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr)
               : webkit_website_policies_new();
  GObject* object =
      related ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager", content,
                                      "website-policies", policies, nullptr))
              : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", chosen.context, "user-content-manager",
                                      content, "is-controlled-by-automation", gboolean(chosen.automation),
                                      "website-policies", policies, nullptr));
  // The view holds its own references to the policies and the content manager, so ours are dropped
  // here.
  g_object_unref(policies);
  g_object_unref(content);
  // A new widget starts with a floating reference; sinking it gives the caller a real one to own.
  return object ? WEBKIT_WEB_VIEW(g_object_ref_sink(object)) : nullptr;
}

void add_initialization_scripts(WebKitWebView* view, const std::vector<InitializationScript>& scripts) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  for (const InitializationScript& s : scripts) {
    // The two null lists mean no address is allowed or blocked specially, so the script applies to
    // every page. Injection at document start puts it ahead of the page's own scripts.
    WebKitUserScript* script = webkit_user_script_new(
        s.script.c_str(), s.for_main_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
  }
}

// A scheme is registered once per shared context; each request then finds the handler of the web
// view that sent it. An ephemeral context is new every time.
void register_schemes(const std::shared_ptr<RuntimeContext>& runtime, const ChosenContext& chosen,
                      const WebContextStore::Key& key, const std::map<std::string, SchemeHandler>& schemes) {
  for (const auto& [name, handler] : schemes) {
    // The ephemeral test comes first so that claim_scheme is not called for such a context.
    // Claiming there would mark the scheme as registered on the shared context, which would then
    // never get it.
    if (!chosen.ephemeral && !runtime->web_contexts.claim_scheme(key, name)) continue;
    register_scheme(chosen.context, name, runtime);
  }
}

void connect_handlers(WebKitWebView* view, const WebviewNative& native) {
  // First: it watches failed loads that the page handlers' load-failure handler then takes up.
  answer_client_certificate_requests(view);
  if (native.handlers.ipc_handler) connect_script_messages(view, webkit_web_view_get_user_content_manager(view));
  connect_page_handlers(view, native);
  connect_web_process_termination(view);
  watch_responsiveness(view);
  ask_for_proxy_credentials(view);
  ask_for_site_credentials(view);
  if (native.handlers.attributes.drag_drop_enabled) connect_drag_drop(view);
  connect_back_forward_buttons(view);
  watch_local_file_links(view, webkit_web_view_get_user_content_manager(view));
  attach_edge_resize(GTK_WIDGET(view));
}

void place(WindowWrapper& window, WebviewWrapper& wrapper, const WebviewAttributes& a) {
  // Without explicit bounds auto_resize has no effect here, as the webview is packed to fill the
  // box. With bounds, the ratios are taken from the logical size: a width of 400 in a window 800
  // wide gives 0.5.
  if (a.bounds) {
    double scale = scale_factor(window.window);
    LogicalPosition p = a.bounds->position.to_logical(scale);
    LogicalSize s = a.bounds->size.to_logical(scale);
    wrapper.bounds = LogicalRect{p.x, p.y, s.width, s.height};
    if (a.auto_resize) wrapper.auto_bounds = bounds_ratios(*wrapper.bounds, inner_logical_size(window.window));
  }
  // Must follow the assignment of the bounds, since place_webview reads them to choose between box
  // and layout.
  place_webview(window, wrapper);
}

}  // namespace

RuntimeResult<CreatedWebview> create_webview(const std::shared_ptr<RuntimeContext>& context, WindowWrapper& window,
                                             WindowId window_id, WebviewId webview_id, PendingWebview pending) {
  std::optional<std::string> proxy;
  // Checked before anything is acquired, so a bad proxy address can return without cleanup.
  if (pending.attributes.proxy_url) {
    RuntimeResult<std::string> address = proxy_address(*pending.attributes.proxy_url);
    if (!address) return fail(address.error());
    proxy = std::move(*address);
  }
  // Copied because pending is moved into the native record further down, while the label is still
  // needed after that.
  const std::string label = pending.label;
  // A page-opened view lives in its opener's context, which already answers the engine's schemes
  // (their handlers tell webviews apart by label).
  WebviewWrapper* opener = nullptr;
  if (pending.attributes.opener) {
    opener = find_live_webview(*context, *pending.attributes.opener);
    if (!opener) return fail(RuntimeError(RuntimeError::Kind::CreateWebview, "the web view that opened it is gone"));
  }
  // Using the opener's key lists the new label in the same record as the opener's.
  const WebContextStore::Key key = opener ? opener->context_key : pending.attributes.data_directory;
  ChosenContext chosen =
      choose_context(context, key, label, pending.attributes.incognito && !opener, pending.attributes.sandbox,
                     pending.notification_decisions);
  // The key alone is not enough: an incognito opener runs in an ephemeral context that the store
  // does not know. The reference from choose_context is swapped for one on the context the
  // opener's view really uses.
  if (opener) {
    g_object_unref(chosen.context);
    chosen.context = WEBKIT_WEB_CONTEXT(g_object_ref(webkit_web_view_get_context(opener->view)));
  }
  // Proxy and extension directory belong to the context, so they affect every webview sharing it.
  // They are set before the view exists, and a page-opened view leaves its opener's settings
  // alone.
  if (proxy && !opener) apply_proxy(chosen.context, *proxy);
  if (pending.attributes.web_extensions_directory && !opener) {
    webkit_web_context_set_web_extensions_directory(chosen.context, pending.attributes.web_extensions_directory->c_str());
  }
  if (!opener) prefetch_host_of(chosen.context, pending.attributes.url);
  WebKitWebView* view = new_web_view(chosen, pending.attributes.autoplay, opener ? opener->view : nullptr);
  // Undoes both effects of choose_context: the reference we hold and the label listed in the
  // store.
  if (!view) {
    g_object_unref(chosen.context);
    context->web_contexts.release(key, label);
    return fail(RuntimeError(RuntimeError::Kind::CreateWebview, "WebKit could not create a web view"));
  }
  apply_webview_settings(view, pending.attributes);
  apply_initial_background(view, pending.attributes);

  // One cell is shared by the dispatcher, the native record and the wrapper, so a move to another
  // window is seen by all three after a single update.
  auto cell = std::make_shared<WindowIdCell>(window_id);
  auto listeners = std::make_shared<ListenerMap<WebviewEvent>>();
  DetachedWebview detached{label, std::make_shared<WebkitWebviewDispatcher>(context, webview_id, cell, listeners)};

  auto data = std::make_unique<WebviewNative>();
  data->context = context;
  data->id = webview_id;
  data->window_cell = cell;
  data->detached = detached;
  data->handlers = std::move(pending);
  // The record must be attached before the handlers are connected, because signal callbacks look
  // it up from the view. From here the attributes are read through the record, as pending has been
  // moved from.
  WebviewNative& native = WebviewNative::attach(view, std::move(data));
  const WebviewAttributes& a = native.handlers.attributes;

  connect_handlers(view, native);
  if (opener) {
    connect_page_opened_view(view);
    share_content_manager(view, opener->view);
  }
  set_webview_label(view, label);
  auto wrapper = std::make_unique<WebviewWrapper>(label, webview_id, view, &context->web_contexts, key, listeners, cell);
  place(window, *wrapper, a);
  // Scripts and schemes go in before the load below, so the first document already gets the
  // scripts and may itself use a custom scheme.
  add_initialization_scripts(view, a.initialization_scripts);
  if (!opener) register_schemes(context, chosen, key, native.handlers.uri_scheme_handlers);
  // The view keeps its context alive, so our own reference is no longer needed.
  g_object_unref(chosen.context);

  // WebKit itself loads the request of the page that opened it.
  if (!a.url.empty() && !a.opener) webkit_web_view_load_uri(view, a.url.c_str());
  if (a.visible) gtk_widget_show_all(GTK_WIDGET(view));
  if (a.focus) gtk_widget_grab_focus(GTK_WIDGET(view));
  return CreatedWebview{std::move(wrapper), std::move(detached)};
}

}  // namespace corvel
