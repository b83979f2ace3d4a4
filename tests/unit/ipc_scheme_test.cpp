// The two native entries of invokes, with a real application manager and a recording webview.
#include "engine/ipc/ipc_scheme.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app_handle.h"
#include "engine/app_manager.h"
#include "engine/webview/webview.h"
#include "tests/support/recording_webview.h"

namespace corvel {
namespace {

// App stores this key in the manager and the well-formed calls below send it, so the two sides
// agree.
constexpr const char* kKey = "Zf0a!r5*ZtQ.Jh3w}R1x";

// Members are initialised in the order they are declared, and webview is built from recorder and
// manager, so it has to stay last.
struct App {
  std::shared_ptr<AppManager> manager = std::make_shared<AppManager>(Context{
      Config{}, nullptr, std::nullopt, std::nullopt, PackageInfo{}, Pattern{}, RuntimeAuthority({}, {}), std::nullopt});
  std::shared_ptr<testing_support::ScriptRecorder> recorder = std::make_shared<testing_support::ScriptRecorder>();
  Webview webview{"main", "main", recorder, AppHandle(nullptr, manager)};

  App() {
    manager->webviews().invoke_key = kKey;
    manager->webviews().insert(webview);
  }
  // The body runs before the members are destroyed, so the entry leaves the table while manager,
  // recorder and webview still exist.
  ~App() { manager->webviews().remove("main"); }

  // The one response of a scheme request.
  std::optional<HttpResponse> request(const std::string& label, HttpRequest request) {
    std::optional<HttpResponse> out;
    // Counting catches a handler that answers twice as well as one that never does: both give
    // nullopt. The count is read as soon as the handler returns, so the answer has to arrive
    // during the call.
    int answers = 0;
    make_ipc_scheme_handler(manager)(label, std::move(request), [&](HttpResponse response) {
      ++answers;
      out = std::move(response);
    });
    return answers == 1 ? std::move(out) : std::nullopt;
  }

  void post(const std::string& label, std::string uri, std::string body) {
    // Whatever the label, the webview passed in writes to the same recorder. A script sent for an
    // unknown label would therefore be seen, which gives the checks for an empty recorder their
    // meaning.
    handle_ipc_post_message(manager, DetachedWebview{label, recorder}, std::move(uri), std::move(body));
  }
};

// A complete call to "greet", a command that no test here registers. It has no body, which the
// parser reads as an empty object for JSON content.
HttpRequest call(std::string method = "POST") {
  HttpRequest request;
  request.method = std::move(method);
  request.uri = "ipc://localhost/greet";
  request.headers.append("Content-Type", "application/json");
  request.headers.append("Corvel-Invoke-Key", kKey);
  request.headers.append("Origin", "corvel://localhost");
  request.headers.append("Corvel-Callback", "1");
  request.headers.append("Corvel-Error", "2");
  return request;
}

std::string text_of(const HttpResponse& response) { return {response.body.begin(), response.body.end()}; }

TEST(IpcScheme, EveryAnswerCarriesTheCorsHeaders) {
  App app;
  HttpRequest no_origin = call();
  no_origin.headers.remove("Origin");
  struct Case {
    const char* what;
    std::string label;
    HttpRequest request;
    uint16_t status;
    std::optional<std::string> content_type;
    std::string body;
  };
  // A call that reaches dispatch answers 200 even when the command fails, with the error as a JSON
  // string. Error statuses are for requests that never get that far. The CORS headers are expected
  // on those too, since without them a page could not read the error.
  std::vector<Case> cases;
  cases.push_back({"preflight", "main", call("OPTIONS"), 200, std::nullopt, ""});
  cases.push_back({"other method", "main", call("GET"), 405, "text/plain", "only POST and OPTIONS are allowed"});
  cases.push_back({"unknown webview", "nobody", call(), 500, "text/plain", "failed to acquire webview reference"});
  cases.push_back({"malformed call", "main", no_origin, 500, "text/plain", "missing Origin header"});
  cases.push_back({"dispatched call", "main", call(), 200, "application/json", R"("Command greet not found")"});
  for (auto& c : cases) {
    const auto response = app.request(c.label, std::move(c.request));
    ASSERT_TRUE(response) << c.what;
    EXPECT_EQ(response->status, c.status) << c.what;
    // Both sides are optional, so the preflight row demands that there is no Content-Type at all,
    // not just an empty one.
    EXPECT_EQ(response->headers.get("Content-Type"), c.content_type) << c.what;
    EXPECT_EQ(text_of(*response), c.body) << c.what;
    EXPECT_EQ(response->headers.get("Access-Control-Allow-Origin"), "*") << c.what;
    EXPECT_EQ(response->headers.get("Access-Control-Expose-Headers"), "Corvel-Response") << c.what;
  }
  // Checked on the preflight alone, because that is the answer in which a browser looks for the
  // allowed request headers.
  EXPECT_EQ(app.request("main", call("OPTIONS"))->headers.get("Access-Control-Allow-Headers"), "*");
}

TEST(IpcPostMessage, MalformedMessagesAreReportedInThePageConsole) {
  App app;
  // Without a callback or error id there is nothing in the page to answer, so the fault goes to
  // its console.
  app.post("main", "corvel://localhost/", R"({"cmd":"greet"})");
  EXPECT_EQ(app.recorder->scripts, (std::vector<std::string>{R"(console.error("missing field `callback`"))"}));
}

TEST(IpcPostMessage, CallsAreAnsweredWithScripts) {
  App app;
  app.post("main", "corvel://localhost/",
           std::string(R"({"cmd":"greet","callback":1,"error":2,"payload":{},"__CORVEL_INVOKE_KEY__":")") + kKey +
               "\"}");
  // The call gave 1 as its callback id and 2 as its error id. The command is not found, so the
  // script runs callback 2.
  EXPECT_EQ(app.recorder->scripts,
            (std::vector<std::string>{R"(window.__CORVEL_INTERNALS__.runCallback(2, "Command greet not found"))"}));
}

TEST(IpcPostMessage, UnknownWebviewsAndBadPageAddressesAreDropped) {
  App app;
  // The same well-formed message is answered in the test above, so here only the label or the page
  // address can be why nothing happens. Malformed text sent under an unknown label is not reported
  // either.
  const std::string message =
      std::string(R"({"cmd":"greet","callback":1,"error":2,"payload":{},"__CORVEL_INVOKE_KEY__":")") + kKey + "\"}";
  app.post("nobody", "corvel://localhost/", message);
  app.post("nobody", "corvel://localhost/", "not json");
  app.post("main", "not a url", message);
  EXPECT_TRUE(app.recorder->scripts.empty());
}

}  // namespace
}  // namespace corvel
