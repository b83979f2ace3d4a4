/*
 * Pins the two texts an Error can give: the display text for users and the debug form that names
 * the variant. Errors are built either from a kind with a list of payload strings or through a
 * factory function, and the results are compared whole, so any change of wording in the engine
 * fails here.
 */
#include "engine/error.h"

#include <gtest/gtest.h>

namespace {

using corvel::Error;
using corvel::RuntimeError;
using K = Error::Kind;

struct Case {
  Error error;
  const char* text;
};

TEST(Error, DisplayTexts) {
  // A runtime error keeps its own text behind the prefix `runtime error: `, so the two
  // FailedToReceiveMessage kinds read differently. An io error is passed on without a prefix. An
  // illegal event name is shown quoted and escaped: `a "b"` becomes `"a \"b\""`.
  const Case cases[] = {
      {Error::runtime(RuntimeError::Kind::InvalidWindowLabel),
       "runtime error: Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`."},
      {Error::runtime(RuntimeError::Kind::CreateWebview, "boom"), "runtime error: failed to create webview: boom"},
      {Error::runtime(RuntimeError::Kind::FailedToReceiveMessage),
       "runtime error: failed to receive message from webview"},
      {Error(K::WindowLabelAlreadyExists, {"main"}), "a window with label `main` already exists"},
      {Error(K::WebviewLabelAlreadyExists, {"main"}), "a webview with label `main` already exists"},
      {Error(K::CannotReparentWebviewWindow), "cannot reparent when using a WebviewWindow"},
      {Error(K::AssetNotFound, {"a.js"}), "asset not found: a.js"},
      {Error::invalid_args("listen", "event", "bad"), "invalid args `event` for command `listen`: bad"},
      {Error(K::Setup, {"no"}), "error encountered during setup hook: no"},
      {Error(K::PluginInitialization, {"path", "x"}), "failed to initialize plugin `path`: x"},
      {Error(K::FailedToReceiveMessage), "failed to receive message"},
      {Error::bad_resource_id(7), "The resource id 7 is invalid."},
      {Error(K::InvokeKey), "bad __CORVEL_INVOKE_KEY__ value received in ipc message"},
      {Error::illegal_event_name("a \"b\""),
       "only alphanumeric, '-', '/', ':', '_' permitted for event names: \"a \\\"b\\\"\""},
      {Error(K::WindowNotFound), "window not found"},
      {Error(K::WebviewNotFound), "webview not found"},
      {Error(K::UnknownPath), "unknown path"},
      {Error::io("No such file"), "No such file"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.to_string(), c.text);
}

TEST(Error, DebugFormNamesTheVariantAndItsPayload) {
  // String payloads appear quoted in parentheses, a runtime error shows its inner kind there, and
  // a variant without payload has no parentheses.
  EXPECT_EQ(Error(K::WindowLabelAlreadyExists, {"main"}).debug(), "WindowLabelAlreadyExists(\"main\")");
  EXPECT_EQ(Error::runtime(RuntimeError::Kind::InvalidProxyUrl).debug(), "Runtime(InvalidProxyUrl)");
  EXPECT_EQ(Error(K::UnknownPath).debug(), "UnknownPath");
}

}  // namespace
