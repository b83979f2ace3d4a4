// Native webviews: shared web contexts and their schemes, scheme requests and responses, page
// messages, script evaluation before the first commit, bounds, and pointer handling.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/gui/drag_source.h"
#include "tests/gui/runtime_harness.h"
#include "tests/support/app_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11.h"

namespace {

using namespace corvel;
using runtime_test::create;
using runtime_test::EventLog;
using runtime_test::handle;
using runtime_test::Observe;

// The handlers fill this by position, so the order of the fields matters. test_header holds the
// X-Test request header, or an empty string when the request had none.
struct Seen {
  std::string handler, label, method, uri, body, test_header;
};

// What scheme handlers and page-message handlers saw, shared with handlers that outlive a test.
struct Traffic {
  std::mutex mutex;
  std::vector<Seen> requests;
  EventLog messages;  // "<label>|<uri>|<body>"

  void add(Seen seen) {
    std::lock_guard lock(mutex);
    requests.push_back(std::move(seen));
  }
  std::vector<Seen> all() {
    std::lock_guard lock(mutex);
    // Returns a copy made under the lock, so a test can walk through it while handlers go on
    // adding requests.
    return requests;
  }
};

std::string html(const std::string& script) {
  return "<!doctype html><html><body style='margin:0;background:#3a6'><p>runtime test page</p><script>" + script +
         "</script></body></html>";
}

HttpResponse page_response(const std::string& body) { return HttpResponse::text(200, "text/html", body); }

// Schemes are registered once per web context, with the handlers of its first webview; each test
// gets a data directory (a context) of its own so that its handlers are the ones called.
std::filesystem::path fresh_data_directory() {
  static corvel_test::TempDir root;
  // The counter has no lock, so calls must not overlap; tests and the automation probe call this
  // from one thread at a time. The first path ends in 1, the next in 2, all under one temporary
  // root kept for the whole process.
  static int count = 0;
  return root.path() / std::to_string(++count);
}

// A webview whose "corvel" scheme serves `page` and whose "ipc" scheme echoes POST bodies; every
// request and page message is recorded under the handler name.
PendingWebview webview(const std::string& label, const std::string& handler, std::shared_ptr<Traffic> traffic,
                       std::string page) {
  PendingWebview w;
  w.label = label;
  w.attributes.url = "corvel://localhost/index.html";
  w.attributes.data_directory = fresh_data_directory();
  // The handlers hold the traffic record through a shared pointer and copy the name and the page,
  // because they can be called after the function that built them has returned.
  w.uri_scheme_handlers["corvel"] = [traffic, handler, page](const std::string& l, HttpRequest r, Responder respond) {
    traffic->add({handler, l, r.method, r.uri, std::string(r.body.begin(), r.body.end()),
                  r.headers.get("X-Test").value_or("")});
    respond(page_response(page));
  };
  w.uri_scheme_handlers["ipc"] = [traffic, handler](const std::string& l, HttpRequest r, Responder respond) {
    std::string body(r.body.begin(), r.body.end());
    traffic->add({handler, l, r.method, r.uri, body, r.headers.get("X-Test").value_or("")});
    HttpResponse response;
    response.body.assign(body.begin(), body.end());  // no Content-Type on purpose
    // The page comes from the corvel scheme and fetches from ipc, which is another origin. Without
    // this header the script could not read the reply and would report "failed:" instead.
    response.headers.set("Access-Control-Allow-Origin", "*");
    respond(std::move(response));
  };
  w.ipc_handler = [traffic](const DetachedWebview& detached, std::string uri, std::string body) {
    traffic->messages.add(detached.label + "|" + uri + "|" + body);
  };
  return w;
}

PendingWindow window_with(const std::string& title, PendingWebview webview) {
  // The window takes its label from the webview, so this read has to come before the webview is
  // moved into the pending window below.
  PendingWindow pending = runtime_test::window(webview.label, title);
  pending.attributes.inner_size = LogicalSize{400, 300};
  static int placed = 0;
  // Side by side, so that a screenshot shows each.
  pending.attributes.position = LogicalPosition{double(410 * (placed++ % 3)), 0};
  pending.webview = std::move(webview);
  return pending;
}

// The first web view packed in the window (main thread).
WebKitWebView* find_view(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  WebKitWebView* found = nullptr;
  // GTK hands over a new list that must be freed, while the widgets in it still belong to the
  // container. The search goes depth first, and the loop stops at the first match, so the list is
  // freed on both outcomes.
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c && !found; c = c->next) found = find_view(GTK_WIDGET(c->data));
  g_list_free(children);
  return found;
}

WebKitWebView* view_of(DetachedWindow& window) {
  // Gives null both when the box cannot be had and when no web view is packed in it. The reparent
  // test uses the second case to see that a view has left its window. Call it on the main thread,
  // since it walks GTK widgets.
  auto box = window.dispatcher->default_vbox();
  return box.ok() ? find_view(GTK_WIDGET(*box)) : nullptr;
}

// Posts the echoed body and its content type back as one message. The echo handler sets no
// Content-Type, so the header reads as null and the message is "fetched:hello:null". Errors are
// posted too, which puts the reason in the log.
const char* kFetchScript =
    "fetch('ipc://localhost/echo', {method: 'POST', headers: {'X-Test': 'yes'}, body: 'hello'})"
    ".then(r => r.text().then(t => window.ipc.postMessage('fetched:' + t + ':' + r.headers.get('Content-Type'))))"
    ".catch(e => window.ipc.postMessage('failed:' + e));";

TEST(RuntimeWebview, WebviewsOfOneDataDirectoryShareTheContextAndItsSchemes) {
  corvel_test::TempDir data;
  auto traffic = std::make_shared<Traffic>();
  PendingWebview first = webview("first", "handler-1", traffic, html(kFetchScript));
  PendingWebview second = webview("second", "handler-2", traffic, html(kFetchScript));
  // Both webviews drop the separate directories that webview() gave them and take the same one,
  // which is what makes them share a context.
  first.attributes.data_directory = data.path();
  second.attributes.data_directory = data.path();
  DetachedWindow a = create(window_with("Shared context 1", std::move(first)));
  DetachedWindow b = create(window_with("Shared context 2", std::move(second)));
  ASSERT_TRUE(a.webview && b.webview);
  EXPECT_EQ(a.webview->label, "first");
  EXPECT_EQ(b.webview->dispatcher->window_id(), b.id);

  ASSERT_TRUE(traffic->messages.wait_for("first|corvel://localhost/index.html|fetched:hello:null"));
  ASSERT_TRUE(traffic->messages.wait_for("second|corvel://localhost/index.html|fetched:hello:null"));
  for (const Seen& seen : traffic->all()) {
    SCOPED_TRACE(seen.uri + " for " + seen.label);
    // The schemes are registered once per context, but each request reaches its own webview's handler.
    EXPECT_EQ(seen.handler, seen.label == "first" ? "handler-1" : "handler-2");
    if (seen.uri == "ipc://localhost/echo") {
      EXPECT_EQ(seen.method, "POST");
      EXPECT_EQ(seen.body, "hello");
      EXPECT_EQ(seen.test_header, "yes");
    }
  }
  int labelled_second = 0;
  for (const Seen& seen : traffic->all()) labelled_second += seen.label == "second";
  // The second webview makes two requests, one for its page and one for the echo. Fewer would mean
  // that some of them were credited to the first webview.
  EXPECT_EQ(labelled_second, 2);

  WebKitWebContext* context_a = nullptr;
  WebKitWebContext* context_b = nullptr;
  runtime_test::on_main_thread([&] {
    context_a = webkit_web_view_get_context(view_of(a));
    context_b = webkit_web_view_get_context(view_of(b));
  });
  EXPECT_NE(context_a, nullptr);
  EXPECT_EQ(context_a, context_b);
  // Once both pages have painted, the screen shows them.
  for (DetachedWindow* w : {&a, &b}) {
    // The inner requestAnimationFrame callback runs one frame after the outer one, so by the time
    // the message arrives a frame with the page's content has been produced.
    ASSERT_TRUE(w->webview->dispatcher->eval_script(
        "requestAnimationFrame(() => requestAnimationFrame(() => window.ipc.postMessage('painted')))").ok());
    ASSERT_TRUE(traffic->messages.wait_for(w->webview->label + "|corvel://localhost/index.html|painted"));
  }
  corvel_test::x11::screenshot("/tmp/runtime_webviews.png");
  ASSERT_TRUE(a.dispatcher->destroy().ok());
  ASSERT_TRUE(b.dispatcher->destroy().ok());
}

TEST(RuntimeWebview, PageMessagesCarryTheTextFormAndThePageAddress) {
  auto traffic = std::make_shared<Traffic>();
  DetachedWindow w = create(window_with(
      "Page messages",
      webview("messages", "h", traffic,
              html("window.ipc.postMessage({a: 1}); window.ipc.postMessage(JSON.stringify({a: 1}));"
                   "window.ipc.postMessage(42); window.ipc.postMessage(undefined); window.ipc.postMessage('last');"))));
  ASSERT_TRUE(traffic->messages.wait_for("messages|corvel://localhost/index.html|last"));
  // Five posts give four messages: undefined produces none. A plain object arrives in its string
  // form, so a page that wants its content passed on must use JSON.stringify itself. Waiting for
  // 'last' ensures that the earlier messages are already in the log.
  std::vector<std::string> expected = {
      "messages|corvel://localhost/index.html|[object Object]",
      "messages|corvel://localhost/index.html|{\"a\":1}",
      "messages|corvel://localhost/index.html|42",
      "messages|corvel://localhost/index.html|last",
  };
  EXPECT_EQ(traffic->messages.texts(), expected);
  ASSERT_TRUE(w.dispatcher->destroy().ok());
}

TEST(RuntimeWebview, ScriptsSentBeforeTheFirstCommitRunAfterItInOrder) {
  auto traffic = std::make_shared<Traffic>();
  auto held = std::make_shared<runtime_test::Awaited<std::shared_ptr<Responder>>>();
  PendingWebview w = webview("early", "h", traffic, "");
  // The page is answered only once the scripts are sent, from this test's thread.
  w.uri_scheme_handlers["corvel"] = [held](const std::string&, HttpRequest, Responder respond) {
    held->set(std::make_shared<Responder>(std::move(respond)));
  };
  DetachedWindow window = create(window_with("Early scripts", std::move(w)));
  auto& view = *window.webview->dispatcher;
  for (int i = 1; i <= 3; ++i) {
    // Each script appends its number to an array kept on the window object. A script that ran in
    // the document before the commit would lose its entry along with that document, so "1,2,3"
    // proves the timing as well as the order.
    ASSERT_TRUE(view.eval_script("window.__order = (window.__order || []).concat(" + std::to_string(i) + ")").ok());
  }
  ASSERT_TRUE(view.eval_script("window.ipc.postMessage('order:' + window.__order.join(','))").ok());
  auto responder = held->get();
  ASSERT_TRUE(responder);
  (**responder)(page_response(html("")));
  ASSERT_TRUE(traffic->messages.wait_for("early|corvel://localhost/index.html|order:1,2,3"));
  // After the commit scripts run at once.
  ASSERT_TRUE(view.eval_script("window.ipc.postMessage('after:' + window.__order.length)").ok());
  ASSERT_TRUE(traffic->messages.wait_for("early|corvel://localhost/index.html|after:3"));
  ASSERT_TRUE(window.dispatcher->destroy().ok());
}

TEST(RuntimeWebview, CallbackScriptsOfOneLoopTurnRunInOrderEvenWhenOneThrows) {
  auto traffic = std::make_shared<Traffic>();
  DetachedWindow window = create(window_with(
      "Callback scripts", webview("callbacks", "h", traffic,
                                  html("window.__seen = []; window.ipc.postMessage('ready')"))));
  ASSERT_TRUE(traffic->messages.wait_for("callbacks|corvel://localhost/index.html|ready"));
  auto& view = *window.webview->dispatcher;
  // The value is pasted in as JavaScript source: push("1") adds a number, push("'plain'") a
  // string, and push("local") whatever that variable holds.
  const auto push = [](const std::string& value) { return "window.__seen.push(" + value + ")"; };
  // All sent within one turn of the main loop: the first goes at once, the next two (one throws)
  // are collected, the plain script runs after them, and the rest are collected again: the same
  // names declared in two of them, and one throwing between them.
  runtime_test::on_main_thread([&] {
    ASSERT_TRUE(view.eval_callback_script(push("1")).ok());
    // The push comes before the throw, so 2 still belongs in the result. What is tested is that
    // the error does not stop the scripts collected after it.
    ASSERT_TRUE(view.eval_callback_script("(function () { window.__seen.push(2); throw new Error('boom') })()").ok());
    ASSERT_TRUE(view.eval_callback_script("const local = 3; " + push("local")).ok());
    ASSERT_TRUE(view.eval_script(push("'plain'")).ok());
    // This declares the same const as an earlier callback script. In one shared scope the second
    // declaration would be a syntax error and its value would be missing, so the 4 and 5 in the
    // result show that the scripts keep separate scopes.
    ASSERT_TRUE(view.eval_callback_script("const local = 4; " + push("local")).ok());
    ASSERT_TRUE(view.eval_callback_script("(function () { throw new Error('second') })()").ok());
    ASSERT_TRUE(view.eval_callback_script("const local = 5; " + push("local")).ok());
    ASSERT_TRUE(view.eval_callback_script("window.ipc.postMessage('seen:' + window.__seen.join(','))").ok());
  });
  ASSERT_TRUE(traffic->messages.wait_for("callbacks|corvel://localhost/index.html|seen:1,2,3,plain,4,5"));
  // A lone callback script runs as it is.
  ASSERT_TRUE(view.eval_callback_script("window.ipc.postMessage('lone:' + typeof __corvel_next__)").ok());
  ASSERT_TRUE(traffic->messages.wait_for("callbacks|corvel://localhost/index.html|lone:undefined"));
  ASSERT_TRUE(window.dispatcher->destroy().ok());
}

TEST(RuntimeWebview, ProxyUrlsOtherThanHttpAndSocks5FailTheWindow) {
  auto traffic = std::make_shared<Traffic>();
  PendingWebview bad = webview("proxied-bad", "h", traffic, html(""));
  bad.attributes.proxy_url = "ftp://127.0.0.1:21";
  auto refused = handle()->create_window(window_with("Bad proxy", std::move(bad)));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().to_string(), "Invalid proxy url");

  PendingWebview good = webview("proxied-good", "h", traffic, html("window.ipc.postMessage('up')"));
  // The page is answered by the corvel scheme handler in this process, so no proxy has to be
  // listening for the test to pass.
  good.attributes.proxy_url = "socks5://127.0.0.1:1080";
  good.attributes.incognito = true;
  DetachedWindow window = create(window_with("Good proxy", std::move(good)));
  ASSERT_TRUE(traffic->messages.wait_for("proxied-good|corvel://localhost/index.html|up"));
  // Checked after the second window has loaded its page, so a window left over from the refused
  // creation would have had time to appear.
  EXPECT_FALSE(corvel_test::x11::find_window("Bad proxy"));
  ASSERT_TRUE(window.dispatcher->destroy().ok());
}

TEST(RuntimeWebview, AutomaticBoundsFollowTheWindowsSize) {
  struct Case {
    const char* name;
    Rect bounds;         // logical, in an 800 x 600 window
    bool at_creation;    // auto resize from the attributes, else turned on later
    PhysicalPosition position;  // after the window becomes 1000 x 500
    PhysicalSize size;
  };
  // Bounds keep their share of the window. A width of 400 in 800 is one half and becomes 500 in
  // 1000; an x of 400 likewise becomes 500; the full height of 600 becomes 500.
  const Case cases[] = {
      {"half width, full height", {{Position::Unit::Logical, 0, 0}, {Size::Unit::Logical, 400, 600}}, true, {0, 0}, {500, 500}},
      {"right half, turned on later", {{Position::Unit::Logical, 400, 0}, {Size::Unit::Logical, 400, 600}}, false, {500, 0}, {500, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto traffic = std::make_shared<Traffic>();
    PendingWebview w = webview("bounded", "h", traffic, html(""));
    PendingWindow pending = window_with("Bounds", std::move(w));
    pending.attributes.inner_size = LogicalSize{800, 600};
    if (c.at_creation) {
      pending.webview->attributes.bounds = c.bounds;
      pending.webview->attributes.auto_resize = true;
    }
    DetachedWindow window = create(std::move(pending));
    auto& view = *window.webview->dispatcher;
    corvel_test::x11::wait_for_window("Bounds");
    if (!c.at_creation) {
      // Position and size are set while the window is still 800 x 600 and before automatic
      // resizing is turned on, so that the share to keep is the right half.
      ASSERT_TRUE(view.set_position(c.bounds.position).ok());
      ASSERT_TRUE(view.set_size(c.bounds.size).ok());
      ASSERT_TRUE(view.set_auto_resize(true).ok());
    }
    EXPECT_EQ(*view.size(), (PhysicalSize{400, 600}));
    auto resized = std::make_shared<EventLog>();
    // Attached before the resize is requested, so that the event cannot be missed. The log is
    // shared with the listener because the listener may outlive this turn of the loop.
    window.dispatcher->on_window_event([resized](const WindowEvent& event) {
      if (auto* r = std::get_if<window_event::Resized>(&event)) {
        resized->add(std::to_string(r->size.width) + "x" + std::to_string(r->size.height));
      }
    });
    ASSERT_TRUE(window.dispatcher->set_size(Size{Size::Unit::Logical, 1000, 500}).ok());
    ASSERT_TRUE(resized->wait_for("1000x500"));
    EXPECT_EQ(*view.position(), c.position);
    EXPECT_EQ(*view.size(), c.size);
    ASSERT_TRUE(window.dispatcher->destroy().ok());
    // The next case opens a window with the same title and looks it up by that title, so the old
    // one has to be gone from the X server first.
    ASSERT_TRUE(runtime_test::eventually([] { return !corvel_test::x11::find_window("Bounds"); }));
  }
}

TEST(RuntimeWebview, VisibilityZoomReparentAndClose) {
  auto traffic = std::make_shared<Traffic>();
  DetachedWindow a = create(window_with("Owner A", webview("moving", "h", traffic, html(""))));
  DetachedWindow b = create(runtime_test::window("owner-b", "Owner B"));
  auto& view = *a.webview->dispatcher;

  ASSERT_TRUE(view.hide().ok());
  // Starts as true so that the check after it can pass only if the query really ran and found the
  // widget hidden.
  bool visible = true;
  runtime_test::on_main_thread([&] { visible = gtk_widget_get_visible(GTK_WIDGET(view_of(a))); });
  EXPECT_FALSE(visible);
  ASSERT_TRUE(view.show().ok());
  ASSERT_TRUE(view.set_zoom(1.5).ok());
  double zoom = 0;
  runtime_test::on_main_thread([&] {
    visible = gtk_widget_get_visible(GTK_WIDGET(view_of(a)));
    zoom = webkit_web_view_get_zoom_level(view_of(a));
  });
  EXPECT_TRUE(visible);
  EXPECT_DOUBLE_EQ(zoom, 1.5);

  // A listener's captures live as long as the webview, across a move to another window.
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> held = token;
  view.on_webview_event([token](const WebviewEvent&) {});
  // From here the listener's capture is the sole owner, so the weak pointer tells whether the
  // listener still exists: it must after the move and must not after the close.
  token.reset();

  ASSERT_TRUE(view.reparent(b.id).ok());
  EXPECT_EQ(view.window_id(), b.id);
  EXPECT_FALSE(held.expired());
  WebKitWebView* in_a = nullptr;
  WebKitWebView* in_b = nullptr;
  runtime_test::on_main_thread([&] {
    in_a = view_of(a);
    in_b = view_of(b);
  });
  EXPECT_EQ(in_a, nullptr);
  EXPECT_NE(in_b, nullptr);
  // No window has this id. The failed move must leave the webview usable, since the test goes on
  // to close it.
  auto missing = view.reparent(9999);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind(), RuntimeError::Kind::WindowNotFound);

  ASSERT_TRUE(view.close().ok());
  runtime_test::on_main_thread([&] { in_b = view_of(b); });
  EXPECT_EQ(in_b, nullptr);
  EXPECT_TRUE(held.expired());
  // A call on a closed webview comes back as an error and does not block. The two windows are
  // separate from it and are still open, so they are destroyed on their own below.
  auto gone = view.size();
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().kind(), RuntimeError::Kind::FailedToReceiveMessage);
  ASSERT_TRUE(a.dispatcher->destroy().ok());
  ASSERT_TRUE(b.dispatcher->destroy().ok());
}

// ---- pointer input through the X server (xdotool drives the virtual pointer)

using corvel_test::x11::xdotool;

// e.button is an index and e.buttons a bit mask, so a press of the left button reads
// "mousedown:0:1". 'ready' is posted last, once both listeners are in place; input sent earlier
// could go unseen.
const char* kReportButtons =
    "for (const kind of ['mousedown', 'mouseup']) document.addEventListener(kind, e => "
    "window.ipc.postMessage(kind + ':' + e.button + ':' + e.buttons));"
    "window.ipc.postMessage('ready');";

// The fixed position lets the tests aim at absolute screen coordinates. Failures are recorded with
// EXPECT because ASSERT cannot be used in a function that returns a value. The window is returned
// once its page has reported and the X server shows it.
DetachedWindow pointer_window(const std::string& title, bool decorated, std::shared_ptr<Traffic> traffic) {
  PendingWindow pending = window_with(title, webview("pointer", "h", traffic, html(kReportButtons)));
  pending.attributes.position = LogicalPosition{100, 100};
  pending.attributes.decorations = decorated;
  DetachedWindow window = create(std::move(pending));
  EXPECT_TRUE(traffic->messages.wait_for("pointer|corvel://localhost/index.html|ready"));
  corvel_test::x11::wait_for_window(title);
  return window;
}

TEST(RuntimeWebview, UndecoratedWindowsResizeFromTheirCorner) {
  auto traffic = std::make_shared<Traffic>();
  DetachedWindow window = pointer_window("Edge resize", false, traffic);
  auto sizes = std::make_shared<EventLog>();
  window.dispatcher->on_window_event([sizes](const WindowEvent& event) {
    if (auto* r = std::get_if<window_event::Resized>(&event)) {
      sizes->add(std::to_string(r->size.width) + "x" + std::to_string(r->size.height));
    }
  });
  // The window spans 100..499 x 100..399; 497, 397 is inside the 5 pixel border.
  xdotool("mousemove 497 397 sleep 0.1 mousedown 1 sleep 0.1 mousemove 550 450 sleep 0.1 mousemove 600 500 "
          "sleep 0.1 mouseup 1");
  // The pointer goes from 497, 397 to 600, 500, which is 103 in each direction, so 400 x 300 grows
  // to 503 x 403. The press must start the resize without reaching the page, hence no mousedown
  // message.
  ASSERT_TRUE(sizes->wait_for("503x403"));
  for (const std::string& m : traffic->messages.texts()) EXPECT_EQ(m.find("mousedown"), std::string::npos) << m;
  ASSERT_TRUE(window.dispatcher->destroy().ok());
}

TEST(RuntimeWebview, DecoratedWindowsLeaveTheCornerToThePage) {
  auto traffic = std::make_shared<Traffic>();
  DetachedWindow window = pointer_window("Corner press", true, traffic);
  // The same point as in the undecorated case. Here the press must arrive in the page and the
  // inner size must stay as it was.
  xdotool("mousemove 497 397 sleep 0.1 click 1");
  ASSERT_TRUE(traffic->messages.wait_for("pointer|corvel://localhost/index.html|mousedown:0:1"));
  EXPECT_EQ(*window.dispatcher->inner_size(), (PhysicalSize{400, 300}));
  ASSERT_TRUE(window.dispatcher->destroy().ok());
}

TEST(RuntimeWebview, BackAndForwardButtonsBecomePageEvents) {
  auto traffic = std::make_shared<Traffic>();
  DetachedWindow window = pointer_window("Back forward", true, traffic);
  xdotool("mousemove 200 200 sleep 0.1 click 8 sleep 0.1 click 9");
  const std::string prefix = "pointer|corvel://localhost/index.html|";
  ASSERT_TRUE(traffic->messages.wait_for(prefix + "mouseup:4:16"));
  // X buttons 8 and 9 arrive as page buttons 3 and 4, whose mask bits are 8 and 16. The release is
  // expected to carry the same mask as the press.
  std::vector<std::string> expected = {prefix + "ready", prefix + "mousedown:3:8", prefix + "mouseup:3:8",
                                       prefix + "mousedown:4:16", prefix + "mouseup:4:16"};
  EXPECT_EQ(traffic->messages.texts(), expected);
  ASSERT_TRUE(window.dispatcher->destroy().ok());
}

std::string drag_text(const DragDropEvent& e) {
  // The event kind is used as an index, so these names must stay in the order of the enum. Paths
  // are joined with spaces and not quoted, so the text is good for comparing but cannot be split
  // back into paths.
  static const char* kinds[] = {"Enter", "Over", "Drop", "Leave"};
  std::string text = kinds[static_cast<int>(e.kind)];
  for (const std::string& path : e.paths) text += " " + path;
  return text;
}

TEST(RuntimeWebview, FileDragsOverAWebviewBecomeWindowEvents) {
  auto traffic = std::make_shared<Traffic>();
  PendingWindow pending = window_with("Drop target", webview("dropzone", "h", traffic, html(
      "document.addEventListener('drop', () => window.ipc.postMessage('page-drop'));"
      "window.ipc.postMessage('ready');")));
  pending.attributes.position = LogicalPosition{100, 100};
  DetachedWindow window = create(std::move(pending));
  ASSERT_TRUE(traffic->messages.wait_for("dropzone|corvel://localhost/index.html|ready"));
  GtkWidget* source = nullptr;
  // Two files offered from a source window beside the drop target.
  runtime_test::on_main_thread([&] {
    source = drag_test::file_drag_source("Drag source", {"/tmp/one.txt", "/tmp/two words.txt"}, 700, 500, 100);
  });
  corvel_test::x11::wait_for_window("Drag source");
  corvel_test::x11::wait_for_window("Drop target");

  auto drags = std::make_shared<EventLog>();
  // Counts on the main thread and is read by the test's thread, hence the atomic. The shared
  // pointer keeps it alive for the observer.
  auto callbacks = std::make_shared<std::atomic<int>>(0);
  Observe observe([callbacks](const RuntimeRunEvent& event) {
    auto* e = std::get_if<runtime_event::WindowEvent>(&event);
    if (e && e->label == "dropzone" && std::holds_alternative<window_event::DragDrop>(e->event)) ++*callbacks;
  });
  window.dispatcher->on_window_event([drags](const WindowEvent& event) {
    if (auto* d = std::get_if<window_event::DragDrop>(&event)) drags->add(drag_text(d->event));
  });

  // In, around, out again: entered, moved over, left.
  xdotool("mousemove 750 550 sleep 0.2 mousedown 1 sleep 0.2 mousemove 740 540 sleep 0.2 mousemove 300 250 "
          "sleep 0.3 mousemove 310 260 sleep 0.3 mousemove 750 550 sleep 0.3 mouseup 1 sleep 0.3");
  ASSERT_TRUE(drags->wait_for("Leave"));
  // In again and dropped (once the failed drag's animation is over).
  xdotool("sleep 1 mousemove 750 550 sleep 0.2 mousedown 1 sleep 0.2 mousemove 740 540 sleep 0.2 mousemove 300 250 "
          "sleep 0.3 mousemove 310 260 sleep 0.3 mouseup 1");
  ASSERT_TRUE(drags->wait_for("Drop /tmp/one.txt /tmp/two words.txt")) << testing::PrintToString(drags->texts());

  // How many Over events arrive depends on timing, so runs of the same kind are folded into one:
  // Enter, Over, Over, Leave becomes Enter, Over, Leave.
  std::vector<std::string> kinds;
  for (const std::string& text : drags->texts()) {
    std::string kind = text.substr(0, text.find(' '));
    if (kinds.empty() || kinds.back() != kind) kinds.push_back(kind);
  }
  std::vector<std::string> expected = {"Enter", "Over", "Leave", "Enter", "Over", "Drop"};
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(drags->texts().front(), "Enter /tmp/one.txt /tmp/two words.txt");
  EXPECT_EQ(*callbacks, static_cast<int>(drags->texts().size()));  // the run callback saw each one too
  // Handled natively: the page never got the drop.
  ASSERT_TRUE(window.webview->dispatcher->eval_script("window.ipc.postMessage('checked')").ok());
  ASSERT_TRUE(traffic->messages.wait_for("dropzone|corvel://localhost/index.html|checked"));
  for (const std::string& m : traffic->messages.texts()) EXPECT_EQ(m.find("page-drop"), std::string::npos);
  // The source is a plain GTK widget made outside the runtime, so the test has to destroy it
  // itself, on the main thread.
  runtime_test::on_main_thread([&] { gtk_widget_destroy(source); });
  ASSERT_TRUE(window.dispatcher->destroy().ok());
}

// ---- automation: decided once per process from the environment, so probed in child processes

// Child side: opens two webviews with different data directories and prints whether each is
// controlled by automation.
int automation_probe() {
  auto runtime = Runtime::create(std::nullopt);
  if (!runtime.ok()) return 2;
  runtime_test::harness().handle = (*runtime)->handle();
  (*runtime)->run([](RuntimeRunEvent event) {
    if (!std::holds_alternative<runtime_event::Ready>(event)) return;
    // Creating windows needs the loop to be running, so the work moves to its own thread once
    // Ready has come. It is detached, since the exit request at its end finishes the process.
    std::thread([] {
      std::string line;
      for (const char* label : {"probe-1", "probe-2"}) {
        PendingWebview w;
        w.label = label;
        w.attributes.url = "about:blank";
        w.attributes.data_directory = fresh_data_directory();
        DetachedWindow window = create(window_with(label, std::move(w)));
        runtime_test::on_main_thread([&] {
          // Adds one digit per webview in order of creation, so "10" means that the first is
          // automated and the second is not.
          line += webkit_web_view_is_controlled_by_automation(view_of(window)) ? "1" : "0";
        });
      }
      std::printf("automation:%s\n", line.c_str());
      std::fflush(stdout);
      (void)handle()->request_exit(0);
    }).detach();
  });
  return 0;
}

TEST(RuntimeWebview, OnlyTheFirstContextIsAutomatedAndOnlyForTrue) {
  // The value must be exactly "true"; other spellings, "1" and an empty value leave automation
  // off. Each case needs a new process, because the decision is made once in each.
  const std::pair<const char*, const char*> cases[] = {
      {"true", "automation:10"}, {"TRUE", "automation:00"}, {"1", "automation:00"}, {"", "automation:00"}};
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    corvel_test::AppProcess child(std::filesystem::read_symlink("/proc/self/exe"),
                                  {{"CORVEL_WEBVIEW_AUTOMATION", value}}, {"--automation-probe"});
    EXPECT_EQ(child.wait(), 0) << child.err();
    EXPECT_EQ(child.out(), std::string(expected) + "\n") << child.err();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Tested before the test runner starts, so that a child runs the probe and not the whole suite.
  // The flag has to be the first argument.
  if (argc > 1 && std::string(argv[1]) == "--automation-probe") return automation_probe();
  return runtime_test::run_tests(argc, argv);
}
