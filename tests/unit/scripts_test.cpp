// Template rules and the exact script texts the native side sends to pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scripts/scripts.h"
#include "engine/scripts/template.h"
#include "runtime/webview/back_forward_script.h"
#include "runtime/webview/ipc_object_script.h"

namespace corvel::scripts {
namespace {

TEST(ScriptTemplate, JsonParseLiteralEscapesBackslashAndQuote) {
  EXPECT_EQ(json_parse_literal(R"({"a":"it's \"x\" \\ y"})"),
            R"(JSON.parse('{"a":"it\'s \\"x\\" \\\\ y"}'))");
  // Line breaks between tokens must not end the literal.
  EXPECT_EQ(json_parse_literal("[1,\n2]"), "JSON.parse('[1,\\n2]')");
  EXPECT_EQ(json_parse_literal_size(R"({"a":"it's \\"})"), json_parse_literal(R"({"a":"it's \\"})").size());
}

TEST(ScriptTemplate, FillsEveryOccurrenceAndLeavesOthersAlone) {
  const std::string text = "a=__TEMPLATE_v__; b=__TEMPLATE_v__; c=__RAW_code__; d=__RAW_missing__; __ x";
  const std::string out = render_template(text, {{"v", nlohmann::json{{"k", "it's"}}}, {"unused", 1}},
                                          {{"code", "f('\\n')"}});
  EXPECT_EQ(out,
            "a=JSON.parse('{\"k\":\"it\\'s\"}'); b=JSON.parse('{\"k\":\"it\\'s\"}'); c=f('\\n'); "
            "d=__RAW_missing__; __ x");
}

TEST(ScriptTemplate, InsertedTextIsNotSearchedAgain) {
  EXPECT_EQ(render_template("__RAW_a__|__RAW_b__", {}, {{"a", "__RAW_b__"}, {"b", "B"}}), "__RAW_b__|B");
}

TEST(ScriptTemplate, LongerHoleNameWins) {
  EXPECT_EQ(render_template("__RAW_a__ __RAW_a__b__", {}, {{"a", "1"}, {"a__b", "2"}}), "1 2");
}

TEST(ScriptTemplate, JsonValuesOfEveryKind) {
  EXPECT_EQ(render_template("__TEMPLATE_s__ __TEMPLATE_n__ __TEMPLATE_b__", {{"s", "linux"}, {"n", 5}, {"b", true}}, {}),
            "JSON.parse('\"linux\"') JSON.parse('5') JSON.parse('true')");
}

// The engine writes plain strings itself and leaves everything else to the JSON library; the
// text must be the library's to the byte.
TEST(ScriptTemplate, JsonTextIsTheLibrarysCompactText) {
  using nlohmann::json;
  const std::vector<json> values = {
      json(nullptr), json(true), json(-12), json(18446744073709551615ull), json(0.1), json(1e300),
      json(""), json("plain text"), json("quote \" and backslash \\"), json("tab\tnewline\n\x01"),
      json("\x7f delete"), json("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"), json("bad \xff\xfe utf-8"),
      json::object(), json::array(), json::parse(R"({"b":[1,{"c":"x"}],"a":{"":null},"k\u00e9y":"v"})"),
      json::object({{"bad \xff key", "value"}, {"z", json::array({"\x1f", 2.5, false})}}),
      json(std::string(100000, 'x')),
  };
  for (const json& value : values) {
    const std::string expected = value.dump(-1, ' ', false, json::error_handler_t::replace);
    EXPECT_EQ(json_text(value), expected) << expected.substr(0, 80);
  }
}

// A misspelled hole would survive rendering and break the page script.
TEST(Scripts, RenderedScriptsHaveNoHolesLeft) {
  const std::vector<std::string> rendered = {
      invoke_initialization_script("key"),
      engine_globals_script(),
      metadata_script("main", "main"),
      init_bundle_script(true, R"({"pattern":"brownfield"})", "", true),
      listen_script("e", R"({"kind":"Any"})", 1, 2),
      unlisten_js_script("'e'", "2"),
      event_plugin_initialization_script(),
      path_plugin_script(),
      drag_region_script(),
      zoom_hotkeys_script(),
  };
  for (const auto& script : rendered) {
    EXPECT_EQ(script.find("__TEMPLATE_"), std::string::npos) << script;
    EXPECT_EQ(script.find("__RAW_"), std::string::npos) << script;
    EXPECT_FALSE(script.empty());
  }
}

TEST(Scripts, InvokeInitializationCarriesItsValues) {
  const std::string script = invoke_initialization_script("k'ey");
  EXPECT_NE(script.find("JSON.parse('\"k\\'ey\"')"), std::string::npos);
  EXPECT_NE(script.find("JSON.parse('\"linux\"')"), std::string::npos);
  EXPECT_NE(script.find("JSON.parse('\"plugin:__CORVEL_CHANNEL__|fetch\"')"), std::string::npos);
  EXPECT_NE(script.find(process_ipc_message_fn()), std::string::npos);
  EXPECT_NE(script.find("IPC custom protocol failed, Corvel will now use the postMessage interface instead"),
            std::string::npos);
}

TEST(Scripts, BundleOrderAndOptions) {
  const std::string with_freeze = init_bundle_script(true, R"({"pattern":"brownfield"})", "", true);
  const std::vector<std::string> markers = {
      "Object.freeze(Object.prototype)", "JSON.parse('{\"pattern\":\"brownfield\"}')", "Corvel IPC did not find",
      "[CORVEL] Couldn't find callback id ", "__internal_unstable_listeners_function_id__"};
  size_t last = 0;
  for (const auto& marker : markers) {
    const size_t at = with_freeze.find(marker);
    ASSERT_NE(at, std::string::npos) << marker;
    EXPECT_GT(at, last) << marker;
    last = at;
  }
  EXPECT_NE(with_freeze.find("JSON.parse('\"https\"')"), std::string::npos);
  EXPECT_TRUE(with_freeze.starts_with(";(function () {"));

  const std::string plain = init_bundle_script(false, R"({"pattern":"brownfield"})", "", false);
  EXPECT_EQ(plain.find("Object.freeze(Object.prototype)"), std::string::npos);
  EXPECT_NE(plain.find("JSON.parse('\"http\"')"), std::string::npos);
}

TEST(Scripts, MetadataWritesLabelsAsJsonStrings) {
  const std::string script = metadata_script("main", "side/view");
  EXPECT_NE(script.find("currentWindow: { label: \"main\" }"), std::string::npos);
  EXPECT_NE(script.find("currentWebview: { label: \"side/view\" }"), std::string::npos);
}

TEST(Scripts, EventTexts) {
  EXPECT_EQ(event_listeners_function_name(), "__internal_unstable_listeners_function_id__");
  EXPECT_EQ(event_listeners_object_name(), "__internal_unstable_listeners_object_id__");
  EXPECT_EQ(emit_script("corvel://resize", R"({"width":1})", {1, 4294967295u}),
            "(function () { const fn = window['__internal_unstable_listeners_function_id__']; "
            "fn && fn({event: 'corvel://resize', payload: {\"width\":1}}, [1,4294967295]) })()");
  EXPECT_EQ(emit_script("", "null", {}),
            "(function () { const fn = window['__internal_unstable_listeners_function_id__']; "
            "fn && fn({event: '', payload: null}, []) })()");
  // A name that could close the string literal stays inside it.
  EXPECT_NE(emit_script("a'b\\", "null", {}).find("event: 'a\\'b\\\\'"), std::string::npos);
}

TEST(Scripts, ListenAndUnlistenTexts) {
  const std::string listen = listen_script("corvel://move", R"({"kind":"Window","label":"main"})", 77, 5);
  EXPECT_NE(listen.find("'corvel://move'"), std::string::npos);
  EXPECT_NE(listen.find("'5'"), std::string::npos);
  EXPECT_NE(listen.find(R"(target: {"kind":"Window","label":"main"}, handlerId: 77)"), std::string::npos);
  EXPECT_NE(listen.find("configurable: true"), std::string::npos);

  const std::string unlisten = unlisten_js_script("'corvel://move'", "5");
  EXPECT_TRUE(unlisten.starts_with("(function () {"));
  EXPECT_NE(unlisten.find("['corvel://move']"), std::string::npos);
  EXPECT_NE(unlisten.find("listeners[5]"), std::string::npos);

  const std::string plugin = event_plugin_initialization_script();
  EXPECT_NE(plugin.find("'__CORVEL_EVENT_PLUGIN_INTERNALS__'"), std::string::npos);
  EXPECT_NE(plugin.find("unregisterListener: (event, eventId) => " + unlisten_js_script("event", "eventId")),
            std::string::npos);
}

TEST(Scripts, IpcPostMessageText) {
  EXPECT_EQ(kIpcObjectScript,
            "Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: function(x) { "
            "window.webkit.messageHandlers['ipc'].postMessage(x) } }) })");
}

TEST(Scripts, BackForwardMouseValues) {
  const std::string script = corvel::back_forward_mouse_script(
      {.press = false, .button = 4, .x = 10, .y = 20, .buttons = 16 + 1, .detail = 2, .ctrl = true, .shift = true});
  for (const char* part : {"new MouseEvent('mouseup'", "button: 4", "buttons: 17", "elementFromPoint(10, 20)",
                           "clientX: 10", "clientY: 20", "detail: 2", "ctrlKey: true", "metaKey: false",
                           "shiftKey: true", "altKey: false", "window.history.forward()"}) {
    EXPECT_NE(script.find(part), std::string::npos) << part;
  }
  const std::string press = corvel::back_forward_mouse_script({.press = true, .button = 3});
  EXPECT_NE(press.find("new MouseEvent('mousedown'"), std::string::npos);
  EXPECT_NE(press.find("button: 3"), std::string::npos);
  EXPECT_EQ(press.find("history"), std::string::npos);
}

TEST(Scripts, PathAndDragRegion) {
  const std::string path = path_plugin_script();
  EXPECT_NE(path.find("sep: JSON.parse('\"/\"'), delimiter: JSON.parse('\":\"')"), std::string::npos);
  const std::string drag = drag_region_script();
  for (const char* part : {"'data-corvel-drag-region'", "'plugin:window|start_dragging'",
                           "'plugin:window|internal_toggle_maximize'"}) {
    EXPECT_NE(drag.find(part), std::string::npos) << part;
  }
}

TEST(CallbackScripts, DirectText) {
  EXPECT_EQ(callback_script(42, "null"), "window.__CORVEL_INTERNALS__.runCallback(42, null)");
  EXPECT_EQ(callback_script(4294967295u, R"("x")"), R"(window.__CORVEL_INTERNALS__.runCallback(4294967295, "x"))");
}

std::string object_of_size(size_t size) {
  std::string text = R"({"s":")";
  text += std::string(size - text.size() - 2, 'a');
  return text + "\"}";
}

TEST(CallbackScripts, ValueExpressionUsesJsonParseOnlyForLargeStructures) {
  struct Case {
    std::string json;
    bool parse_form;
  };
  const std::string large_string = "\"" + std::string(20000, 'x') + "\"";
  std::string large_array = "[1";
  while (large_array.size() < 10240) large_array += ",1";
  large_array += "]";
  const std::vector<Case> cases = {
      {"null", false},
      {R"({"a":1})", false},
      {object_of_size(10240), false},
      {object_of_size(10241), true},
      {large_array, true},
      {large_string, false},
      {"\"[" + std::string(20000, 'x') + "\"", false},  // a string that begins with "[" is still a string
  };
  for (const auto& c : cases) {
    auto expression = callback_value_expression(c.json);
    ASSERT_TRUE(expression.ok()) << c.json.substr(0, 20);
    EXPECT_EQ(*expression, c.parse_form ? json_parse_literal(c.json) : c.json) << c.json.substr(0, 20);
  }
}

TEST(CallbackScripts, ValueExpressionEscapesLargeText) {
  std::string json = object_of_size(12000);
  json.replace(7, 4, "it's");
  auto expression = callback_value_expression(json);
  ASSERT_TRUE(expression.ok());
  EXPECT_NE(expression->find("it\\'s"), std::string::npos);
}

TEST(CallbackScripts, ValueExpressionRejectsInvalidJson) {
  for (const char* bad : {"", "{", "[1,]", "undefined", "{'a':1}"}) {
    auto expression = callback_value_expression(bad);
    ASSERT_FALSE(expression.ok()) << bad;
    EXPECT_EQ(expression.error().kind(), Error::Kind::Json) << bad;
  }
}

TEST(ChannelScripts, Texts) {
  EXPECT_EQ(json_byte_array({}), "[]");
  EXPECT_EQ(bytes_value({0, 7, 255}), "new Uint8Array([0,7,255]).buffer");
  EXPECT_EQ(script_channel_message_value(R"({"a":1})", 3), R"({ message: {"a":1}, index: 3 })");
  EXPECT_EQ(script_channel_bytes_value({1, 2}, 0), "{ message: new Uint8Array([1,2]).buffer, index: 0 }");
  EXPECT_EQ(script_channel_end_value(3), "{ end: true, index: 3 }");
  EXPECT_EQ(channel_fetch_script(9, 1234),
            "window.__CORVEL_INTERNALS__.invoke('plugin:__CORVEL_CHANNEL__|fetch', null, { headers: { "
            "'Corvel-Channel-Id': '9' } }).then((response) => window.__CORVEL_INTERNALS__.runCallback(1234, "
            "response)).catch(console.error)");
  EXPECT_EQ(script_channel_fetch_script(0, 5, 2),
            "window.__CORVEL_INTERNALS__.invoke('plugin:__CORVEL_CHANNEL__|fetch', null, { headers: { "
            "'Corvel-Channel-Id': '0' } }).then((response) => window.__CORVEL_INTERNALS__.runCallback(5, "
            "{ message: response, index: 2 })).catch(console.error)");
}

}  // namespace
}  // namespace corvel::scripts
