// The page side of the bridge, run in JavaScriptCore with a small stand-in for the browser:
// `fetch`, `Headers`, timers, console and the script-message handler are recorders the tests drive.
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/scripts/scripts.h"
#include "runtime/webview/back_forward_script.h"
#include "runtime/webview/ipc_object_script.h"

namespace corvel::scripts {
namespace {

// Browser stand-ins. Fetches stay pending until a test answers them with __respond or __fail.
constexpr std::string_view kPrelude = R"js(
globalThis.window = globalThis
globalThis.__log = { warn: [], error: [] }
globalThis.console = {
  warn: (...args) => __log.warn.push(args.map(String).join(' ')),
  error: (...args) => __log.error.push(args.map(String).join(' ')),
  log: () => {}
}
globalThis.crypto = {
  getRandomValues(array) {
    for (let i = 0; i < array.length; i++) array[i] = Math.floor(Math.random() * 4294967296)
    return array
  }
}
globalThis.__timers = []
globalThis.setTimeout = (fn, ms) => { __timers.push({ fn, ms }); return __timers.length }
class Headers {
  constructor(init) {
    this.map = new Map()
    if (init) for (const name of Object.keys(init)) this.set(name, init[name])
  }
  set(name, value) { this.map.set(String(name).toLowerCase(), String(value)) }
  append(name, value) {
    const key = String(name).toLowerCase()
    this.map.set(key, this.map.has(key) ? this.map.get(key) + ', ' + value : String(value))
  }
  get(name) {
    const value = this.map.get(String(name).toLowerCase())
    return value === undefined ? null : value
  }
}
globalThis.Headers = Headers
globalThis.__fetches = []
globalThis.fetch = (url, init) => new Promise((resolve, reject) => __fetches.push({ url, init, resolve, reject }))
globalThis.__respond = (index, headerList, body) => {
  const headers = new Headers()
  for (const [name, value] of headerList) headers.append(name, value)
  __fetches[index].resolve({
    headers,
    json: () => Promise.resolve(JSON.parse(body)),
    text: () => Promise.resolve(body),
    arrayBuffer: () => Promise.resolve(new Uint8Array(Array.from(body, (c) => c.charCodeAt(0))).buffer)
  })
}
globalThis.__posted = []
globalThis.webkit = { messageHandlers: { ipc: { postMessage: (text) => __posted.push(text) } } }
globalThis.__settled = []
globalThis.__track = (promise) => promise.then(
  (value) => __settled.push(['ok', value instanceof ArrayBuffer ? Array.from(new Uint8Array(value)) : value]),
  (error) => __settled.push(['error', error]))
)js";

// Holds one JavaScriptCore context for its lifetime. Steps of a test are separate evaluations
// against the same global object, so what one run() stores in a global is there for the next run()
// or json(). Results come back to C++ only as JSON text, which is why the expected values below
// are written as JSON.
class Js {
 public:
  // The prelude goes in before any script under test. A bare context has no fetch, Headers,
  // setTimeout or window, so a script loaded earlier would fail on the missing names.
  Js() : context_(jsc_context_new()) { run(kPrelude); }
  ~Js() { g_object_unref(context_); }
  // The context is one counted reference that the destructor gives back; a copy would give it back
  // twice.
  Js(const Js&) = delete;
  Js& operator=(const Js&) = delete;

  // Runs a script; a thrown exception fails the test. Promise jobs run before this returns.
  void run(std::string_view code) {
    // The length is passed along because a string_view need not end in a null byte. The returned
    // value is owned here and released at the end, also after a throw.
    JSCValue* value = jsc_context_evaluate(context_, code.data(), static_cast<gssize>(code.size()));
    // The exception belongs to the context and is not freed here, unlike the report text, which
    // is. It stays set until cleared; left in place, it would be reported again by the next run()
    // or json().
    if (JSCException* exception = jsc_context_get_exception(context_)) {
      char* report = jsc_exception_report(exception);
      ADD_FAILURE() << report << "\nin: " << code.substr(0, 300);
      g_free(report);
      jsc_context_clear_exception(context_);
    }
    g_object_unref(value);
  }

  // The JSON text of an expression's value.
  std::string json(std::string_view expression) {
    // The text becomes the argument of a call, so an object literal is read as an expression and
    // not as a block. It must be a single expression: statements do not parse, and a comma at the
    // top level would pass the second part as the replacer argument of JSON.stringify.
    const std::string code = "JSON.stringify(" + std::string(expression) + ")";
    JSCValue* value = jsc_context_evaluate(context_, code.c_str(), static_cast<gssize>(code.size()));
    // Returned when the expression throws, so that the caller's comparison also fails with a
    // telling value instead of an empty string.
    std::string out = "<exception>";
    if (JSCException* exception = jsc_context_get_exception(context_)) {
      ADD_FAILURE() << jsc_exception_get_message(exception) << "\nin: " << expression;
      jsc_context_clear_exception(context_);
    } else if (jsc_value_is_string(value)) {
      char* text = jsc_value_to_string(value);
      out = text;
      g_free(text);
    } else {
      // JSON.stringify gives no string for undefined or a function. The result then has no quotes,
      // which keeps it apart from the JSON text of a string, since that always carries them.
      out = "undefined";
    }
    g_object_unref(value);
    return out;
  }

 private:
  JSCContext* context_;
};

// A document with the scripts in the order the webview receives them.
class Bridge : public Js {
 public:
  // The pattern text goes into the init bundle script. Most tests use the default; IpcRouting
  // passes others to reach the branches that refuse to send.
  explicit Bridge(std::string_view pattern_json = R"({"pattern":"brownfield"})") {
    run(std::string(kIpcObjectScript));
    run(engine_globals_script());
    // Tests look for this value again in the Corvel-Invoke-Key header and in the
    // __CORVEL_INVOKE_KEY__ field of a posted message.
    run(invoke_initialization_script("test-key"));
    // The two labels differ so that a mix-up of window and webview shows in the metadata test.
    run(metadata_script("main", "side"));
    run(init_bundle_script(false, pattern_json, "", false));
    run(path_plugin_script());
    run(event_plugin_initialization_script());
  }
};

// The bridge passes a plain object, or a Headers object when the caller adds headers.
constexpr std::string_view kHeaders =
    "((h) => h instanceof Headers ? h : new Headers(h))(__fetches[0].init.headers)";

TEST(BridgeGlobals, ReadOnlyGlobalsMetadataAndPath) {
  Bridge page;
  EXPECT_EQ(page.json("Object.getOwnPropertyDescriptor(window, 'isCorvel')"),
            R"({"value":true,"writable":false,"enumerable":false,"configurable":false})");
  // Scripts run here in sloppy mode, where writing to a read-only property is silently ignored. In
  // strict mode the same line would throw and run() would fail the test.
  page.run("window.isCorvel = false; window.__CORVEL_INTERNALS__.metadata = null");
  EXPECT_EQ(page.json("window.isCorvel"), "true");
  // Object.keys lists enumerable properties only. The metadata, path conversion and callback
  // functions are there as well but must stay hidden from such a listing.
  EXPECT_EQ(page.json("Object.keys(window.__CORVEL_INTERNALS__)"), R"(["plugins"])");
  EXPECT_EQ(page.json("window.__CORVEL_INTERNALS__.metadata"),
            R"({"currentWindow":{"label":"main"},"currentWebview":{"label":"side"}})");
  EXPECT_EQ(page.json("window.__CORVEL_INTERNALS__.plugins.path"), R"({"sep":"/","delimiter":":"})");
  EXPECT_EQ(page.json("window.__CORVEL_INTERNALS__.__CORVEL_PATTERN__"), R"({"pattern":"brownfield"})");
  EXPECT_EQ(page.json("Object.isFrozen(window.__CORVEL_INTERNALS__.__CORVEL_PATTERN__)"), "true");
  // The whole path is encoded as one component, slashes included: the leading slash becomes %2F
  // and the space %20.
  EXPECT_EQ(page.json("window.__CORVEL_INTERNALS__.convertFileSrc('/a b.png')"), R"("asset://localhost/%2Fa%20b.png")");
}

// Uses Js and not Bridge, because the page's own object has to exist before the globals script
// runs. The script must add to that object, not replace it.
TEST(BridgeGlobals, ExistingInternalsAreKept) {
  Js page;
  page.run("window.__CORVEL_INTERNALS__ = { plugins: { mine: 1 } }");
  page.run(engine_globals_script());
  EXPECT_EQ(page.json("window.__CORVEL_INTERNALS__.plugins"), R"({"mine":1})");
}

TEST(PayloadEncoder, Forms) {
  Js page;
  // The function source is wrapped in parentheses to make it an expression. A top-level const
  // stays visible to later evaluations in the same context, so the json() calls below can use
  // encode.
  page.run("const encode = (" + std::string(process_ipc_message_fn()) + ")");
  struct Case {
    const char* payload;
    const char* content_type;
    const char* data;  // JSON text of the produced data
  };
  // Data tells the two forms apart. Bytes are passed on as they are, so a Uint8Array prints as an
  // object with index keys and an array prints as an array. JSON data is already a string, and
  // json() encodes it once more: [256, 1] becomes the text [256,1] and is then seen here with
  // quotes around it.
  const std::vector<Case> cases = {
      {"new Uint8Array([1, 2])", "application/octet-stream", R"({"0":1,"1":2})"},
      {"[1, 2]", "application/octet-stream", "[1,2]"},
      {"[0, 255]", "application/octet-stream", "[0,255]"},
      {"[]", "application/octet-stream", "[]"},
      // Arrays holding anything but bytes are JSON, so no value is changed in transit.
      {"[256, 1]", "application/json", R"("[256,1]")"},
      {"['a']", "application/json", R"("[\"a\"]")"},
      {"[1.5]", "application/json", R"("[1.5]")"},
      {"[-1]", "application/json", R"("[-1]")"},
      {"[1, , 2]", "application/json", R"("[1,null,2]")"},
      {"[[1]]", "application/json", R"("[[1]]")"},
      {"{ bytes: new Uint8Array([1, 2]) }", "application/json", R"("{\"bytes\":[1,2]}")"},
      {"{ buffer: new Uint8Array([7]).buffer }", "application/json", R"("{\"buffer\":[7]}")"},
      {"{ map: new Map([['k', 1], ['n', { deep: new Map([['x', 2]]) }]]) }", "application/json",
       R"("{\"map\":{\"k\":1,\"n\":{\"deep\":{\"x\":2}}}}")"},
      {"{ value: { __CORVEL_TO_IPC_KEY__: () => ({ id: 5 }) } }", "application/json", R"("{\"value\":{\"id\":5}}")"},
      {"{}", "application/json", R"("{}")"},
  };
  for (const auto& c : cases) {
    const std::string call = std::string("encode(") + c.payload + ")";
    EXPECT_EQ(page.json(call + ".contentType"), std::string("\"") + c.content_type + "\"") << c.payload;
    EXPECT_EQ(page.json(call + ".data"), c.data) << c.payload;
  }
  // Compares identity: the typed array itself is handed on, not a copy. The next check looks at
  // the content type alone, as an ArrayBuffer prints as an empty object whatever it holds.
  EXPECT_EQ(page.json("(() => { const b = new Uint8Array([3]); return encode(b).data === b })()"), "true");
  EXPECT_EQ(page.json("encode(new ArrayBuffer(2)).contentType"), R"("application/octet-stream")");
}

TEST(InvokeTransport, RequestShape) {
  Bridge page;
  page.run("__track(window.__CORVEL_INTERNALS__.invoke('plugin:window|set_title'))");
  // An assertion that stops the test, since the lines below index the first fetch and would throw
  // one after another without it.
  ASSERT_EQ(page.json("__fetches.length"), "1");
  EXPECT_EQ(page.json("__fetches[0].url"), R"("ipc://localhost/plugin%3Awindow%7Cset_title")");
  EXPECT_EQ(page.json("__fetches[0].init.method"), R"("POST")");
  // The call passes no arguments, yet the body is an empty JSON object and not an empty text.
  EXPECT_EQ(page.json("__fetches[0].init.body"), R"("{}")");
  const std::string headers(kHeaders);
  EXPECT_EQ(page.json(headers + ".get('Content-Type')"), R"("application/json")");
  EXPECT_EQ(page.json(headers + ".get('Corvel-Invoke-Key')"), R"("test-key")");
  // Both ids are registered callbacks, written in decimal.
  EXPECT_EQ(page.json("[" + headers + ".get('Corvel-Callback'), " + headers + ".get('Corvel-Error')]"
                      ".every((id) => /^[0-9]+$/.test(id) && window.__CORVEL_INTERNALS__.callbacks.has(Number(id)))"),
            "true");
  EXPECT_EQ(page.json(headers + ".get('Corvel-Callback') !== " + headers + ".get('Corvel-Error')"), "true");
}

// The caller gives three headers, two of which the bridge sets itself. Header names ignore case,
// so content-type and Content-Type are one entry. The bridge's values must win for the content
// type and the key, while X-Extra passes through unchanged.
TEST(InvokeTransport, CallerHeadersComeFirstAndAreOverwritten) {
  Bridge page;
  page.run(
      "window.__CORVEL_INTERNALS__.invoke('cmd', new Uint8Array([1, 2, 3]), { headers: { 'content-type': 'text/x', "
      "'Corvel-Invoke-Key': 'forged', 'X-Extra': 'v' } })");
  const std::string headers(kHeaders);
  EXPECT_EQ(page.json(headers + ".get('content-type')"), R"("application/octet-stream")");
  EXPECT_EQ(page.json(headers + ".get('corvel-invoke-key')"), R"("test-key")");
  EXPECT_EQ(page.json(headers + ".get('x-extra')"), R"("v")");
  EXPECT_EQ(page.json("__fetches[0].init.body instanceof Uint8Array"), "true");
}

TEST(InvokeTransport, ResponseDecoding) {
  struct Case {
    const char* headers;
    const char* body;
    const char* settled;
  };
  const std::vector<Case> cases = {
      {R"([['Corvel-Response', 'ok'], ['Content-Type', 'application/json']])", R"({"a":1})", R"([["ok",{"a":1}]])"},
      {R"([['Content-Type', 'application/json']])", R"("refused")", R"([["error","refused"]])"},
      {R"([['Corvel-Response', 'ok'], ['Content-Type', 'application/json'], ['Content-Type', 'application/json']])",
       "[1]", R"([["ok",[1]]])"},
      {R"([['Corvel-Response', 'error'], ['Content-Type', 'text/plain']])", "no", R"([["error","no"]])"},
      {R"([['Corvel-Response', 'ok'], ['Content-Type', 'application/octet-stream']])", "AB", R"([["ok",[65,66]]])"},
      {R"([['Corvel-Response', 'ok']])", "A", R"([["ok",[65]]])"},
  };
  for (const auto& c : cases) {
    // A new page for each case keeps fetch index 0 and the settled list free of earlier answers.
    Bridge page;
    page.run("__track(window.__CORVEL_INTERNALS__.invoke('cmd', { x: 1 }))");
    // The body is pasted between single quotes as a script literal, so a case body must not hold a
    // single quote, a backslash or a line break.
    page.run(std::string("__respond(0, ") + c.headers + ", '" + c.body + "')");
    EXPECT_EQ(page.json("__settled"), c.settled) << c.headers;
    // Both ids are gone once the call settled.
    EXPECT_EQ(page.json("window.__CORVEL_INTERNALS__.callbacks.size"), "0");
  }
}

TEST(InvokeTransport, FallsBackToPostMessageForGood) {
  Bridge page;
  page.run(
      "__track(window.__CORVEL_INTERNALS__.invoke('plugin:app|version', { bytes: new Uint8Array([9]) }, "
      "{ headers: { 'X-A': '1' } }))");
  // The rejected fetch stands for a blocked protocol. The call that hit it is not lost: it is sent
  // again as a message, and its promise stays open until runCallback answers it below.
  page.run("__fetches[0].reject(new TypeError('blocked'))");
  ASSERT_EQ(page.json("__log.warn.length"), "1");
  EXPECT_EQ(page.json("__log.warn[0]"),
            R"("IPC custom protocol failed, Corvel will now use the postMessage interface instead TypeError: blocked")");
  ASSERT_EQ(page.json("__posted.length"), "1");
  EXPECT_EQ(page.json("typeof __posted[0]"), R"("string")");
  page.run("globalThis.sent = JSON.parse(__posted[0])");
  EXPECT_EQ(page.json("sent.cmd"), R"("plugin:app|version")");
  // A message is JSON text, so the typed array nested in the payload has turned into a plain array
  // of numbers.
  EXPECT_EQ(page.json("sent.payload"), R"({"bytes":[9]})");
  EXPECT_EQ(page.json("sent.options"), R"({"headers":{"X-A":"1"},"customProtocolIpcBlocked":true})");
  EXPECT_EQ(page.json("sent.__CORVEL_INVOKE_KEY__"), R"("test-key")");
  EXPECT_EQ(page.json("window.__CORVEL_INTERNALS__.callbacks.has(sent.callback) && "
                      "window.__CORVEL_INTERNALS__.callbacks.has(sent.error)"),
            "true");

  // The answer of the message path is a callback script.
  page.run("window.__CORVEL_INTERNALS__.runCallback(sent.callback, '1.0.0')");
  EXPECT_EQ(page.json("__settled"), R"([["ok","1.0.0"]])");

  // A second call after the failure. The fetch count stays at 1 because the page no longer tries
  // the protocol, and the blocked flag is set even though this call gives no options of its own.
  page.run("window.__CORVEL_INTERNALS__.invoke('plugin:app|name')");
  EXPECT_EQ(page.json("__fetches.length"), "1");
  ASSERT_EQ(page.json("__posted.length"), "2");
  EXPECT_EQ(page.json("JSON.parse(__posted[1]).options"), R"({"customProtocolIpcBlocked":true})");
}

// One id serves as both callback and error, so whichever the bridge calls throws. The request
// itself succeeded; if the page's exception were taken for a failed fetch, the command would be
// posted as a message and run a second time.
TEST(InvokeTransport, ThrowingCallbackDoesNotResendTheCall) {
  Bridge page;
  page.run(
      "const id = window.__CORVEL_INTERNALS__.transformCallback(() => { throw new Error('page bug') }, true);"
      "window.__CORVEL_INTERNALS__.postMessage({ cmd: 'cmd', callback: id, error: id, payload: {} })");
  page.run("__respond(0, [['Corvel-Response', 'ok'], ['Content-Type', 'application/json']], 'null')");
  EXPECT_EQ(page.json("__posted.length"), "0");
  EXPECT_EQ(page.json("__log.warn.length"), "0");
}

TEST(InvokeTransport, MessagePathAnswersWithCallbackScripts) {
  Bridge page;
  // The first call is only there to move the page to the message path. It becomes posted message
  // 0, so the call under test is message 1.
  page.run("__fetches.length = 0; window.__CORVEL_INTERNALS__.invoke('x'); __fetches[0].reject(new Error('no'))");
  page.run("__track(window.__CORVEL_INTERNALS__.invoke('big')); globalThis.sent = JSON.parse(__posted[1])");
  // The raw string keeps both backslashes, which JSON reads as one. The single quote and the
  // backslash have to survive two layers, the single-quoted script literal and JSON.parse, and the
  // padding makes the text long.
  const std::string big = R"({"quote":"it's \\ here","pad":")" + std::string(20000, 'p') + "\"}";
  auto expression = callback_value_expression(big);
  ASSERT_TRUE(expression.ok());
  ASSERT_TRUE(expression->starts_with("JSON.parse('"));
  // The id is a JSON number, so its text can go straight to stoul. It fits uint32_t, the range
  // that the CallbackRegistry test checks.
  const std::string id = page.json("sent.callback");
  page.run(callback_script(static_cast<uint32_t>(std::stoul(id)), *expression));
  EXPECT_EQ(page.json("__settled[0][1].quote"), R"("it's \\ here")");
  EXPECT_EQ(page.json("__settled[0][1].pad.length"), "20000");
}

TEST(IpcRouting, PatternsOtherThanBrownfield) {
  struct Case {
    const char* pattern;
    const char* error;
  };
  // In both cases the call must send nothing and leave exactly one line on the error console.
  const std::vector<Case> cases = {
      {R"({"pattern":"error"})",
       "Corvel IPC found a Corvel Pattern, but it was an error. Check for other log messages to find the cause."},
      {R"({"pattern":"strange"})", "Corvel IPC did not find a Corvel Pattern that it understood."},
  };
  for (const auto& c : cases) {
    Bridge page(c.pattern);
    page.run("window.__CORVEL_INTERNALS__.invoke('cmd')");
    EXPECT_EQ(page.json("__fetches.length"), "0");
    EXPECT_EQ(page.json("__log.error"), std::string("[\"") + c.error + "\"]");
  }
}

// An id made with the once flag is dropped after its first run. The second run of it must not
// throw but leave one warning, while the id made without the flag keeps answering: the order seen
// is once 1, many 3, many 4.
TEST(CallbackRegistry, OnceAndMissingIds) {
  Bridge page;
  page.run(
      "globalThis.seen = []; const internals = window.__CORVEL_INTERNALS__;"
      "globalThis.once = internals.transformCallback((d) => seen.push(['once', d]), true);"
      "globalThis.many = internals.transformCallback((d) => seen.push(['many', d]));"
      "internals.runCallback(once, 1); internals.runCallback(once, 2);"
      "internals.runCallback(many, 3); internals.runCallback(many, 4)");
  EXPECT_EQ(page.json("seen"), R"([["once",1],["many",3],["many",4]])");
  EXPECT_EQ(page.json("__log.warn.length"), "1");
  EXPECT_EQ(page.json("__log.warn[0].startsWith(\"[CORVEL] Couldn't find callback id \" + once)"), "true");
  // The bounds are those of uint32_t, the type in which the C++ side carries callback ids.
  EXPECT_EQ(page.json("typeof once === 'number' && once >= 0 && once <= 4294967295"), "true");
}

TEST(Events, DispatchToRegisteredIdsAndUnregister) {
  Bridge page;
  page.run(
      "globalThis.got = [];"
      "globalThis.handler = window.__CORVEL_INTERNALS__.transformCallback((e) => got.push(e))");
  const uint32_t handler = static_cast<uint32_t>(std::stoul(page.json("handler")));
  // Listeners 5 and 6 share one callback on purpose; the end of this test depends on it.
  page.run(listen_script("corvel://resize", R"({"kind":"Window","label":"main"})", handler, 5));
  page.run(listen_script("corvel://resize", R"({"kind":"Any"})", handler, 6));
  EXPECT_EQ(page.json("window.__internal_unstable_listeners_object_id__['corvel://resize']['5']"),
            R"({"target":{"kind":"Window","label":"main"},"handlerId":)" + std::to_string(handler) + "}");

  // Only the ids in the list are served. 5 is registered and gets the event, 99 is unknown and is
  // skipped without a warning, and 6 is registered but not listed, so the handler runs once and
  // not twice.
  page.run(emit_script("corvel://resize", R"({"width":3})", {5, 99}));
  EXPECT_EQ(page.json("got"), R"([{"event":"corvel://resize","payload":{"width":3},"id":5}])");
  // Id 5 exists, but under the resize event. Ids are looked up below the event name, so nothing is
  // delivered.
  page.run(emit_script("corvel://move", "null", {5}));
  EXPECT_EQ(page.json("got.length"), "1");

  // Removing a listener also drops its callback from the registry, even though listener 6 still
  // refers to the same one.
  page.run("window.__CORVEL_EVENT_PLUGIN_INTERNALS__.unregisterListener('corvel://resize', 5)");
  EXPECT_EQ(page.json("window.__CORVEL_INTERNALS__.callbacks.has(handler)"), "false");
  // Unregistering an unknown listener does nothing.
  page.run("window.__CORVEL_EVENT_PLUGIN_INTERNALS__.unregisterListener('nothing', 1)");
  // Both arguments are script expressions and not plain values, hence the inner quotes around the
  // event name. Id 42 was never registered.
  page.run(unlisten_js_script("'corvel://resize'", "42"));
  // Listener 6 is still registered, but its callback went away with listener 5. Nothing is
  // delivered, and the whole test ends with a single warning.
  page.run(emit_script("corvel://resize", "null", {6}));
  EXPECT_EQ(page.json("got.length"), "1");
  EXPECT_EQ(page.json("__log.warn.length"), "1");
}

// No listener was ever added on this page. Emitting must neither throw, which run() would report,
// nor warn.
TEST(Events, EmitWithoutListenerObjectIsHarmless) {
  Bridge page;
  page.run(emit_script("corvel://focus", "null", {1}));
  EXPECT_EQ(page.json("__log.warn.length"), "0");
}

TEST(Channels, FetchScriptsInvokeTheChannelCommand) {
  Bridge page;
  page.run(
      "globalThis.got = [];"
      "globalThis.handler = window.__CORVEL_INTERNALS__.transformCallback((d) => got.push(d))");
  const uint32_t handler = static_cast<uint32_t>(std::stoul(page.json("handler")));
  // The two kinds of fetch differ in what reaches the handler: the plain one passes the bare
  // message, the script channel one wraps it together with its index, here 2.
  page.run(channel_fetch_script(3, handler));
  page.run(script_channel_fetch_script(4, handler, 2));
  ASSERT_EQ(page.json("__fetches.length"), "2");
  EXPECT_EQ(page.json("__fetches[0].url"), R"("ipc://localhost/plugin%3A__CORVEL_CHANNEL__%7Cfetch")");
  EXPECT_EQ(page.json("__fetches[0].init.body"), R"("null")");
  EXPECT_EQ(page.json("__fetches[0].init.headers.get('Corvel-Channel-Id')"), R"("3")");
  // Answers come in the reverse order of the requests. Each is delivered as it arrives, so the
  // handler sees index 2 first; the index is what lets the receiver put messages back in order.
  page.run("__respond(1, [['Corvel-Response', 'ok'], ['Content-Type', 'application/json']], '[2]')");
  page.run("__respond(0, [['Corvel-Response', 'ok'], ['Content-Type', 'application/json']], '[1]')");
  EXPECT_EQ(page.json("got"), R"([{"message":[2],"index":2},[1]])");

  // Values can also be sent straight to the callback without a fetch. Bytes arrive under message
  // and are read through a Uint8Array, and the end marker carries an index like any message, so it
  // too has a place in the order.
  page.run(callback_script(handler, script_channel_bytes_value({1, 255}, 7)));
  page.run(callback_script(handler, script_channel_end_value(8)));
  EXPECT_EQ(page.json("[Array.from(new Uint8Array(got[2].message)), got[2].index, got[3]]"),
            R"([[1,255],7,{"end":true,"index":8}])");
}

// The first callback takes 7. The second draws 7 twice, finds it in use, and settles on 8. The
// last number is never removed from the list, so further draws would repeat 8 instead of running
// dry. Without the redraw, the second callback would replace the first and receive both calls.
TEST(CallbackRegistry, ATakenIdIsDrawnAgain) {
  Bridge page;
  // The random source repeats itself: 7, 7, 7, then 8.
  page.run(
      "globalThis.draws = [7, 7, 7, 8];"
      "crypto.getRandomValues = (array) => { array[0] = draws.length > 1 ? draws.shift() : draws[0]; return array };"
      "globalThis.seen = []; const internals = window.__CORVEL_INTERNALS__;"
      "globalThis.first = internals.transformCallback((d) => seen.push(['first', d]));"
      "globalThis.second = internals.transformCallback((d) => seen.push(['second', d]));"
      "internals.runCallback(first, 1); internals.runCallback(second, 2)");
  EXPECT_EQ(page.json("[first, second]"), "[7,8]");
  EXPECT_EQ(page.json("seen"), R"([["first",1],["second",2]])");
}

// Keyboard and wheel handlers registered on the window, with invoke recorded.
class Page : public Js {
 public:
  // Has to run before the script under test, which registers its handlers while it is evaluated.
  // Handlers are kept by event type, with a document: prefix for those on the document, and __fire
  // calls them in order and returns the event so that a test can read its prevented and stopped
  // flags. None of the bridge scripts are loaded; invoke only records its arguments.
  Page() {
    run(R"js(
      globalThis.__handlers = {}
      window.addEventListener = (type, fn) => { (__handlers[type] ||= []).push(fn) }
      globalThis.document = { addEventListener: (type, fn) => { (__handlers['document:' + type] ||= []).push(fn) } }
      globalThis.__invokes = []
      window.__CORVEL_INTERNALS__ = { invoke: (cmd, args) => { __invokes.push(args === undefined ? [cmd] : [cmd, args]) } }
      globalThis.__fire = (type, props) => {
        const event = { prevented: false, stopped: false, preventDefault() { this.prevented = true },
                        stopImmediatePropagation() { this.stopped = true }, ...props }
        for (const fn of __handlers[type] || []) fn(event)
        return event
      }
    )js");
  }
};

TEST(ZoomHotkeys, StepsAreExactAndBounded) {
  Page page;
  page.run(zoom_hotkeys_script());
  // Five steps of 0.2 from 1. Plain repeated addition would not give these values: 1.4 + 0.2 is
  // 1.5999999999999999 in double arithmetic, so the expected 1.6 needs rounding at each step.
  page.run("for (let i = 0; i < 5; i++) __fire('keydown', { ctrlKey: true, key: '=' })");
  EXPECT_EQ(page.json("__invokes.map((c) => c[1].value)"), "[1.2,1.4,1.6,1.8,2]");
  EXPECT_EQ(page.json("__invokes[0][0]"), R"("plugin:webview|set_webview_zoom")");

  page.run("__invokes.length = 0; __fire('keydown', { ctrlKey: true, key: '0' })");
  // Key 0 first sets the zoom back to 1. Of the ten presses that follow, four reach 0.2 and the
  // other six invoke nothing, because the value is already at the lower bound.
  page.run("for (let i = 0; i < 10; i++) __fire('keydown', { ctrlKey: true, key: '-' })");
  EXPECT_EQ(page.json("__invokes.map((c) => c[1].value)"), "[1,0.8,0.6,0.4,0.2]");

  // From 0.2 it takes 49 steps to reach 10, so sixty presses run well into the upper bound. The
  // key + works like = above.
  page.run("__invokes.length = 0; for (let i = 0; i < 60; i++) __fire('keydown', { ctrlKey: true, key: '+' })");
  EXPECT_EQ(page.json("__invokes[__invokes.length - 1][1].value"), "10");
  // Holds only if each recorded value is a whole number of tenths, which catches drift anywhere
  // along the way and not just at the end.
  EXPECT_EQ(page.json("__invokes.every((c) => Math.round(c[1].value * 10) === c[1].value * 10)"), "true");

  page.run("__invokes.length = 0; __fire('keydown', { ctrlKey: false, key: '-' })");
  EXPECT_EQ(page.json("__invokes.length"), "0");
}

TEST(ZoomHotkeys, ControlWheel) {
  Page page;
  page.run(zoom_hotkeys_script());
  // Only the direction of the wheel counts: a delta of -3 zooms in by one step, just as a delta of
  // 1 zooms out by one. Without the control key the event is left alone, so normal scrolling goes
  // on.
  EXPECT_EQ(page.json("__fire('wheel', { ctrlKey: true, deltaY: -3 }).prevented"), "true");
  EXPECT_EQ(page.json("__fire('wheel', { ctrlKey: true, deltaY: -3 }).prevented"), "true");
  EXPECT_EQ(page.json("__fire('wheel', { ctrlKey: true, deltaY: 1 }).prevented"), "true");
  EXPECT_EQ(page.json("__fire('wheel', { ctrlKey: false, deltaY: -1 }).prevented"), "false");
  EXPECT_EQ(page.json("__invokes.map((c) => c[1].value)"), "[1.2,1.4,1.2]");
}

TEST(DragRegion, DecidesByPathAndClickCount) {
  Page page;
  // The context has no DOM, so this class supplies the few element methods needed and must be
  // defined before the script is used. Paths are listed from the innermost element outwards, as
  // composedPath gives them. Each press clears the recorded calls first and returns the command,
  // or null, with the two event flags.
  page.run(R"js(
    class HTMLElement {
      constructor(tagName, attributes = {}) { this.tagName = tagName; this.attributes = attributes }
      getAttribute(name) { return name in this.attributes ? this.attributes[name] : null }
      hasAttribute(name) { return name in this.attributes }
    }
    globalThis.HTMLElement = HTMLElement
    globalThis.el = (tag, attributes) => new HTMLElement(tag, attributes)
    globalThis.press = (path, detail = 1, button = 0) => {
      __invokes.length = 0
      const event = __fire('document:mousedown', { button, detail, composedPath: () => path })
      return [__invokes.length ? __invokes[0][0] : null, event.prevented, event.stopped]
    }
  )js");
  page.run(drag_region_script());
  struct Case {
    const char* path;
    int detail;
    int button;
    const char* command;  // null when nothing is invoked
  };
  // An empty value or true marks the element itself, so a press on a child does nothing. The value
  // deep covers descendants too, unless something interactive lies on the way: a button, a tab
  // role, tabindex 0 or editable content. A tabindex of -1 or contenteditable false does not
  // block. The value false on an inner element stops the search, and an unknown value is ignored.
  // One click drags, two toggle maximize; a third click or another mouse button does nothing.
  const std::vector<Case> cases = {
      {"[el('DIV', { 'data-corvel-drag-region': '' })]", 1, 0, "plugin:window|start_dragging"},
      {"[el('DIV', { 'data-corvel-drag-region': 'true' })]", 2, 0, "plugin:window|internal_toggle_maximize"},
      {"[el('SPAN'), el('DIV', { 'data-corvel-drag-region': '' })]", 1, 0, nullptr},
      {"[el('SPAN'), el('DIV'), el('DIV', { 'data-corvel-drag-region': 'deep' })]", 2, 0,
       "plugin:window|internal_toggle_maximize"},
      {"[el('BUTTON'), el('DIV', { 'data-corvel-drag-region': 'deep' })]", 1, 0, nullptr},
      {"[el('BUTTON', { 'data-corvel-drag-region': '' })]", 1, 0, "plugin:window|start_dragging"},
      {"[el('SPAN'), el('DIV', { role: 'tab' }), el('DIV', { 'data-corvel-drag-region': 'deep' })]", 1, 0, nullptr},
      {"[el('SPAN', { tabindex: '-1' }), el('DIV', { 'data-corvel-drag-region': 'deep' })]", 1, 0,
       "plugin:window|start_dragging"},
      {"[el('SPAN', { tabindex: '0' }), el('DIV', { 'data-corvel-drag-region': 'deep' })]", 1, 0, nullptr},
      {"[el('SPAN', { contenteditable: 'false' }), el('DIV', { 'data-corvel-drag-region': 'deep' })]", 1, 0,
       "plugin:window|start_dragging"},
      {"[el('SPAN', { contenteditable: '' }), el('DIV', { 'data-corvel-drag-region': 'deep' })]", 1, 0, nullptr},
      {"[el('SPAN', { 'data-corvel-drag-region': 'false' }), el('DIV', { 'data-corvel-drag-region': 'deep' })]", 1, 0,
       nullptr},
      {"[el('SPAN', { 'data-corvel-drag-region': 'other' }), el('DIV', { 'data-corvel-drag-region': 'deep' })]", 1,
       0, "plugin:window|start_dragging"},
      {"[{ svg: true }, el('DIV', { 'data-corvel-drag-region': 'deep' }), document]", 1, 0,
       "plugin:window|start_dragging"},
      {"[el('DIV', { 'data-corvel-drag-region': 'deep' })]", 3, 0, nullptr},
      {"[el('DIV', { 'data-corvel-drag-region': 'deep' })]", 1, 1, nullptr},
      {"[el('DIV'), el('BODY')]", 1, 0, nullptr},
  };
  for (const auto& c : cases) {
    const std::string call =
        std::string("press(") + c.path + ", " + std::to_string(c.detail) + ", " + std::to_string(c.button) + ")";
    // A handled press is both prevented and stopped; any other must reach the page untouched, so
    // the flags are checked along with the command.
    const std::string expected =
        c.command ? std::string("[\"") + c.command + "\",true,true]" : std::string("[null,false,false]");
    EXPECT_EQ(page.json(call), expected) << c.path << " detail " << c.detail;
  }
}

TEST(BackForwardMouse, DispatchesAndNavigates) {
  Js page;
  page.run(R"js(
    globalThis.__history = []
    window.history = { back: () => __history.push('back'), forward: () => __history.push('forward') }
    window.screenX = 100
    window.screenY = 50
    globalThis.__cancel = false
    globalThis.__events = []
    class MouseEvent {
      constructor(type, init) { this.type = type; this.init = init; this.defaultPrevented = false }
    }
    globalThis.MouseEvent = MouseEvent
    globalThis.document = {
      documentElement: { name: 'root', dispatchEvent: (e) => { __events.push(['root', e]); return true } },
      elementFromPoint: (x, y) => x < 0 ? null : {
        dispatchEvent: (e) => { __events.push(['at ' + x + ',' + y, e]); return !__cancel }
      }
    }
  )js");
  // A press only sends the mouse event; navigation waits for the release. Button 3 has bit 3 in
  // the buttons mask, which is the 8 given here.
  page.run(corvel::back_forward_mouse_script({.press = true, .button = 3, .x = 10, .y = 20, .buttons = 8, .ctrl = true, .alt = true}));
  EXPECT_EQ(page.json("__history"), "[]");
  EXPECT_EQ(page.json("[__events[0][0], __events[0][1].type]"), R"(["at 10,20","mousedown"])");
  // The view is blanked out because it is the window, which refers to itself and would make
  // JSON.stringify throw; it is compared on its own below. Screen coordinates add the window
  // position: 100 + 10 = 110 and 50 + 20 = 70.
  EXPECT_EQ(page.json("{ ...__events[0][1].init, view: undefined }"),
            R"({"button":3,"buttons":8,"x":10,"clientX":10,"layerX":10,"pageX":10,"y":20,"clientY":20,)"
            R"("layerY":20,"pageY":20,"screenX":110,"screenY":70,"bubbles":true,"detail":1,"cancelBubble":false,)"
            R"("cancelable":true,"composed":true,"ctrlKey":true,"metaKey":false,"shiftKey":false,"altKey":true})");
  EXPECT_EQ(page.json("__events[0][1].init.view === window"), "true");

  page.run(corvel::back_forward_mouse_script({.press = false, .button = 3, .x = 10, .y = 20}));
  page.run(corvel::back_forward_mouse_script({.press = false, .button = 4, .x = 10, .y = 20}));
  EXPECT_EQ(page.json("__history"), R"(["back","forward"])");

  // Makes dispatchEvent return false, as it does when a listener calls preventDefault. The release
  // must then not navigate, so the history keeps its two entries.
  page.run("__cancel = true");
  page.run(corvel::back_forward_mouse_script({.press = false, .button = 4, .x = 1, .y = 1}));
  EXPECT_EQ(page.json("__history.length"), "2");

  page.run(corvel::back_forward_mouse_script({.press = false, .button = 3, .x = -5, .y = 1}));
  EXPECT_EQ(page.json("__events[__events.length - 1][0]"), R"("root")");
  EXPECT_EQ(page.json("__history"), R"(["back","forward","back"])");
}

}  // namespace
}  // namespace corvel::scripts

int main(int argc, char** argv) {
  // Takes the GoogleTest flags out of the arguments, so it has to come before the tests run. The
  // result of the run is returned as the exit status, without which a failed test would go
  // unnoticed by the caller.
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
