// The settings-portal reader and watcher and the launcher entry against the test's private session
// bus. The other end of the bus is GDBus, so both sides do not share one D-Bus implementation.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <future>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/desktop/launcher_entry.h"
#include "runtime/desktop/portal_theme.h"

namespace corvel {

// Readable failure messages for lists of themes.
static void PrintTo(Theme theme, std::ostream* out) { *out << (theme == Theme::Dark ? "dark" : "light"); }

namespace {

// Tests the D-Bus code of the desktop runtime from the far side of a real bus. FakePortal serves
// the settings interface on its own thread, where a test sets the next answer or emits change
// signals, and Inbox carries the watcher's callbacks back to the test thread. LauncherListener
// takes the opposite role and collects the signals that the launcher functions send. Because bus
// traffic is asynchronous, the helpers wait for proof of readiness before a test goes on: a
// promise, or a round trip to the bus daemon.
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";

// GDBus checks incoming calls against this description and turns away unknown methods or wrong
// argument types itself, so read() can unpack two strings without checking. The reply is declared
// as one variant, whatever is nested inside it.
constexpr const char* kSettingsXml =
    "<node><interface name='org.freedesktop.portal.Settings'>"
    "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='v' direction='out'/></method>"
    "<signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/></signal>"
    "</interface></node>";

// Opens a private connection instead of the shared one from g_bus_get, so each helper can close
// its own without disturbing another. The caller owns the reference. On failure the test is marked
// failed and null is returned.
GDBusConnection* connect_session_bus() {
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address == nullptr) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
    return nullptr;
  }
  // The message-bus flag makes GDBus introduce itself to the daemon with Hello. Without it the
  // connection has no unique name, and the daemon would not accept its other messages.
  auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, &error);
  g_free(address);
  if (connection == nullptr) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
  }
  return connection;
}

// A bus-daemon call whose answer proves that the daemon has handled everything sent before it.
GVariant* call_bus(GDBusConnection* connection, const char* method, GVariant* args) {
  GError* error = nullptr;
  // A floating args is taken over by the call, so callers pass a fresh g_variant_new and do not
  // release it. They own the reply, which is null after a failure.
  GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", method, args, nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (reply == nullptr) {
    ADD_FAILURE() << method << ": " << error->message;
    g_error_free(error);
  }
  return reply;
}

// How the fake portal answers Read.
enum class ReadAnswer { Nested, Plain, Text, NotFound };

// Owns the portal's bus name on a thread of its own, answers Read and emits SettingChanged.
class FakePortal {
 public:
  // Returns once the thread has finished setting up, so a test can call the portal right away. The
  // thread uses the other members, which is why thread_ is declared last: members are initialised
  // in order of declaration.
  FakePortal() : thread_([this] { run(); }) { ready_.get_future().wait(); }
  ~FakePortal() {
    // The quit is queued on the portal's own context and not called from here. It is then handled
    // by the running loop, even when it was asked for before the loop had started.
    g_main_context_invoke(context_, [](gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); return FALSE; }, loop_);
    // The thread releases the name and the connection on its way out, so after the join the portal
    // is gone from the bus.
    thread_.join();
  }

  void answer(ReadAnswer kind, uint32_t scheme) {
    // The test thread sets the answer while the portal's thread may be reading it in read().
    // Taking the lock for both values keeps kind and scheme a matching pair.
    std::lock_guard guard(lock_);
    kind_ = kind;
    scheme_ = scheme;
  }

  void emit(const char* name_space, const char* key, uint32_t value) {
    if (connection_ == nullptr) return;  // already reported
    GError* error = nullptr;
    GVariant* args = g_variant_new("(ssv)", name_space, key, g_variant_new_uint32(value));
    // A null destination makes this a broadcast, delivered to whoever subscribed. The call sinks
    // the floating args, so nothing is released here.
    if (!g_dbus_connection_emit_signal(connection_, nullptr, kPortalPath, kSettings, "SettingChanged", args, &error)) {
      ADD_FAILURE() << error->message;
      g_error_free(error);
    }
  }

 private:
  void run() {
    context_ = g_main_context_new();
    // GDBus delivers method calls to the context that is the thread's default when the object is
    // registered. This must come before serve(), or on_call would wait for a loop that nobody
    // runs.
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    connection_ = connect_session_bus();
    if (connection_ != nullptr) serve();
    // Set even when the connection failed. The constructor would otherwise block for good instead
    // of letting the test report the failure.
    ready_.set_value();
    g_main_loop_run(loop_);
    if (connection_ != nullptr) leave();
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  void serve() {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kSettingsXml, nullptr);
    static const GDBusInterfaceVTable vtable = {&FakePortal::on_call, nullptr, nullptr, {}};
    // The object is registered before the name is requested, so a client that finds the name on
    // the bus also finds Read answered.
    registration_ = g_dbus_connection_register_object(connection_, kPortalPath, node->interfaces[0], &vtable, this,
                                                      nullptr, nullptr);
    // The registration keeps its own reference to the interface description, so the parsed node
    // can go.
    g_dbus_node_info_unref(node);
    EXPECT_NE(registration_, 0u);
    // 4: do not queue; 1 in the reply: now the primary owner.
    GVariant* reply = call_bus(connection_, "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u));
    if (reply == nullptr) return;
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    EXPECT_EQ(result, 1u);
  }

  // Released explicitly: once the daemon answers, no later call can still reach this portal.
  void leave() {
    if (GVariant* reply = call_bus(connection_, "ReleaseName", g_variant_new("(s)", "org.freedesktop.portal.Desktop")))
      g_variant_unref(reply);
    // Unregistering and closing follow the release of the name. The close is synchronous, so
    // nothing of this portal is left when the destructor's join returns.
    g_dbus_connection_unregister_object(connection_, registration_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* args,
                      GDBusMethodInvocation* invocation, gpointer self) {
    // Plain function for the C callback table. self is the pointer handed over at registration,
    // and this runs on the portal's thread.
    static_cast<FakePortal*>(self)->read(args, invocation);
  }

  void read(GVariant* args, GDBusMethodInvocation* invocation) {
    const gchar* name_space = nullptr;
    const gchar* key = nullptr;
    // The & in the format borrows the strings from args, so they are not freed and must not be
    // used after this call.
    g_variant_get(args, "(&s&s)", &name_space, &key);
    std::lock_guard guard(lock_);
    bool known = std::string(name_space) == kAppearance && std::string(key) == kColorScheme;
    if (!known || kind_ == ReadAnswer::NotFound) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound", "not found");
      return;
    }
    // Text puts a string where a number belongs, to see that the reader gives no answer instead of
    // misreading it.
    GVariant* value = kind_ == ReadAnswer::Text ? g_variant_new_string("prefer-dark") : g_variant_new_uint32(scheme_);
    // Read's result is a variant already. Nested wraps the number once more, so scheme 1 goes out
    // as a variant in a variant in Nested and as a single variant in Plain.
    if (kind_ == ReadAnswer::Nested) value = g_variant_new_variant(value);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
  }

  std::promise<void> ready_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  guint registration_ = 0;
  // Guards kind_ and scheme_, the two members that change while the loop is running.
  std::mutex lock_;
  ReadAnswer kind_ = ReadAnswer::Nested;
  uint32_t scheme_ = 0;
  // Must stay the last member, as the thread starts during construction and uses those above.
  std::thread thread_;
};

// Gives "none", "dark" or "light", so a failed comparison of optional themes prints words.
const char* name(std::optional<Theme> theme) {
  if (!theme) return "none";
  return *theme == Theme::Dark ? "dark" : "light";
}

TEST(PortalColorScheme, ReadsTheAnswerOfThePortal) {
  struct Case {
    ReadAnswer kind;
    uint32_t scheme;
    std::optional<Theme> expected;
  };
  // 1 means dark, while 0 and 2 both mean light. The last two rows use scheme 1 as well, so a
  // reader that ignored the wrong type or the error could not pass by chance.
  const Case cases[] = {
      {ReadAnswer::Nested, 1, Theme::Dark},  {ReadAnswer::Plain, 1, Theme::Dark},
      {ReadAnswer::Nested, 0, Theme::Light}, {ReadAnswer::Plain, 2, Theme::Light},
      {ReadAnswer::Text, 1, std::nullopt},   {ReadAnswer::NotFound, 1, std::nullopt},
  };
  FakePortal portal;
  for (const auto& c : cases) {
    portal.answer(c.kind, c.scheme);
    EXPECT_STREQ(name(read_portal_color_scheme()), name(c.expected))
        << "answer kind " << static_cast<int>(c.kind) << ", scheme " << c.scheme;
  }
}

TEST(PortalColorScheme, NoPortalGivesNoAnswer) {
  // Read three times: before, during and after the portal's life. The last one shows that an
  // earlier dark answer is not remembered, and it depends on the destructor having released the
  // name.
  EXPECT_EQ(read_portal_color_scheme(), std::nullopt);
  {
    FakePortal portal;
    portal.answer(ReadAnswer::Plain, 1);
    EXPECT_EQ(read_portal_color_scheme(), Theme::Dark);
  }
  EXPECT_EQ(read_portal_color_scheme(), std::nullopt);
}

// Collects what a callback thread hands over.
template <class T>
class Inbox {
 public:
  void put(T value) {
    std::lock_guard guard(lock_);
    items_.push_back(std::move(value));
    // Wakes the waiting take(), which checks for itself whether enough items have come.
    changed_.notify_all();
  }
  // The first n items; fewer only when they do not come within a generous bound (a broken run).
  std::vector<T> take(size_t n) {
    std::unique_lock guard(lock_);
    // The predicate is checked before waiting too, so items that came earlier count at once. If 3
    // of 4 arrive, the wait ends after 20 seconds and those 3 are returned, which fails the
    // caller's comparison instead of hanging.
    changed_.wait_for(guard, std::chrono::seconds(20), [&] { return items_.size() >= n; });
    std::vector<T> out(items_.begin(), items_.begin() + std::min(n, items_.size()));
    // What was handed out is removed, so the next take() begins with the item after it.
    items_.erase(items_.begin(), items_.begin() + out.size());
    return out;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<T> items_;
};

TEST(PortalThemeWatcher, ReportsColorSchemeChangesOnly) {
  FakePortal portal;
  Inbox<Theme> themes;
  std::promise<void> subscribed;
  // Declared after the inbox and the promise and so destroyed before them, which keeps both alive
  // for callbacks from the watcher's thread.
  PortalThemeWatcher watcher([&](Theme theme) { themes.put(theme); }, [&] { subscribed.set_value(); });
  // A signal sent before the subscription stands would be lost, and the sequence below would come
  // up short.
  subscribed.get_future().wait();

  // Signals from one sender arrive in order, so a signal that should have been ignored would
  // shift the sequence.
  portal.emit("org.example.other", kColorScheme, 0);
  portal.emit(kAppearance, "accent-color", 0);
  portal.emit(kAppearance, kColorScheme, 1);
  portal.emit(kAppearance, "contrast", 1);
  portal.emit(kAppearance, kColorScheme, 0);
  portal.emit("org.example.other", kColorScheme, 1);
  portal.emit(kAppearance, kColorScheme, 2);
  portal.emit(kAppearance, kColorScheme, 1);

  // Of the eight signals, four match in both namespace and key, with values 1, 0, 2, 1. The two
  // lights in a row show that a repeated theme is passed on and not merged.
  std::vector<Theme> expected = {Theme::Dark, Theme::Light, Theme::Light, Theme::Dark};
  EXPECT_EQ(themes.take(4), expected);
}

TEST(PortalThemeWatcher, WithoutSessionBusEndsQuietly) {
  // The threadsafe style runs the test binary anew for the child instead of continuing from a
  // fork, so nothing that earlier tests set up in libdbus is carried over. The child exits with 0
  // if neither callback ran by the time the watcher was destroyed and the reader gave no answer.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh process: libdbus keeps the bus address it saw first.
  EXPECT_EXIT(
      {
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvel-test-bus", 1);
        bool called = false;
        { PortalThemeWatcher watcher([&](Theme) { called = true; }, [&] { called = true; }); }
        std::exit(!called && !read_portal_color_scheme() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// Update signals of the launcher entry as a dock sees them.
class LauncherListener {
 public:
  LauncherListener() : context_(g_main_context_new()) {
    // Pushed only while connecting and subscribing: the subscription remembers this context for
    // its callbacks. The thread that later runs next() iterates it, so no further thread or lock
    // is needed.
    g_main_context_push_thread_default(context_);
    connection_ = connect_session_bus();
    subscription_ = g_dbus_connection_signal_subscribe(connection_, nullptr, "com.canonical.Unity.LauncherEntry",
                                                       "Update", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                       &LauncherListener::on_update, this, nullptr);
    g_main_context_pop_thread_default(context_);
    // The subscription sends its match rule without waiting. Once GetId is answered the daemon has
    // that rule too, so an update sent after the constructor is not missed.
    if (GVariant* reply = call_bus(connection_, "GetId", nullptr)) g_variant_unref(reply);
  }
  ~LauncherListener() {
    g_dbus_connection_signal_unsubscribe(connection_, subscription_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    // Runs what the shutdown above left queued in the context before the context is dropped.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_unref(context_);
    // Updates that no test asked for are still owned by the queue.
    for (auto& update : updates_) g_variant_unref(update.properties);
  }

  struct Update {
    std::string path, app_uri;
    // Whoever takes an Update from next() has to unref this, after checking for null.
    GVariant* properties;  // a{sv}, owned
  };

  // The next Update; null properties when none comes within a generous bound (a broken run).
  Update next() {
    bool expired = false;
    // The timer is attached to the same context that the loop below blocks on. Its expiry
    // therefore wakes a blocking iteration even when no signal comes.
    GSource* timer = g_timeout_source_new_seconds(20);
    g_source_set_callback(timer, [](gpointer flag) { *static_cast<bool*>(flag) = true; return G_SOURCE_REMOVE; },
                          &expired, nullptr);
    g_source_attach(timer, context_);
    while (updates_.empty() && !expired) g_main_context_iteration(context_, TRUE);
    // Destroyed before returning, as its callback writes to the local flag.
    g_source_destroy(timer);
    g_source_unref(timer);
    if (updates_.empty()) return {"", "", nullptr};
    // The copy takes over the reference to the properties. Popping the entry keeps the destructor
    // from releasing it a second time.
    Update update = updates_.front();
    updates_.pop_front();
    return update;
  }

 private:
  static void on_update(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*,
                        GVariant* args, gpointer self) {
    // Anything may be broadcast under this name, and unpacking below requires exactly this type.
    if (!g_variant_is_of_type(args, G_VARIANT_TYPE("(sa{sv})"))) return;
    const gchar* uri = nullptr;
    GVariant* properties = nullptr;
    // The string is borrowed and copied into the queue entry. The @ form returns the dictionary
    // with a reference of its own, so it outlives args.
    g_variant_get(args, "(&s@a{sv})", &uri, &properties);
    static_cast<LauncherListener*>(self)->updates_.push_back({path, uri, properties});
  }

  GMainContext* context_;
  GDBusConnection* connection_ = nullptr;
  guint subscription_ = 0;
  std::deque<Update> updates_;
};

std::string describe_value(GVariant* value) {
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_INT64)) return "x:" + std::to_string(g_variant_get_int64(value));
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) return g_variant_get_boolean(value) ? "b:true" : "b:false";
  // An unexpected type appears as "?" and its signature: a 32-bit count would read "?i" and fail
  // against "x:5", where a comparison of the bare numbers would pass.
  if (!g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE)) return std::string("?") + g_variant_get_type_string(value);
  char text[32];
  g_snprintf(text, sizeof text, "d:%.2f", g_variant_get_double(value));
  return text;
}

// The properties as text with their D-Bus types, sorted by key, e.g. "count=x:5;count-visible=b:true".
std::string describe(GVariant* properties) {
  if (properties == nullptr) return "no update";
  std::map<std::string, std::string> entries;
  GVariantIter iter;
  g_variant_iter_init(&iter, properties);
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // The key is borrowed from the dictionary, while the value comes with a new reference on every
  // turn and is released after use.
  while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
    entries[key] = describe_value(value);
    g_variant_unref(value);
  }
  std::string out;
  for (const auto& [k, v] : entries) out += (out.empty() ? "" : ";") + k + "=" + v;
  return out;
}

TEST(LauncherEntry, SendsBadgeAndProgressUpdates) {
  using Status = ProgressBarState::Status;
  struct Case {
    std::function<void(const std::string&)> send;
    std::string expected;
  };
  // The 250 case shows progress capped at 1.00. A value without a status still makes the bar
  // visible, a status without a value sends no progress at all, and None hides the bar.
  const std::vector<Case> cases = {
      {[](auto& file) { set_launcher_badge(5, file); }, "count=x:5;count-visible=b:true"},
      {[](auto& file) { set_launcher_badge(std::nullopt, file); }, "count=x:0;count-visible=b:false"},
      {[](auto& file) { set_launcher_progress(Status::Normal, 40, file); }, "progress=d:0.40;progress-visible=b:true"},
      {[](auto& file) { set_launcher_progress(Status::Paused, 250, file); }, "progress=d:1.00;progress-visible=b:true"},
      {[](auto& file) { set_launcher_progress(std::nullopt, 0, file); }, "progress=d:0.00;progress-visible=b:true"},
      {[](auto& file) { set_launcher_progress(Status::None, std::nullopt, file); }, "progress-visible=b:false"},
      {[](auto& file) { set_launcher_progress(Status::Indeterminate, std::nullopt, file); }, "progress-visible=b:true"},
  };
  // Subscribes before the first send, since signals are not kept for late listeners.
  LauncherListener dock;
  const std::string file = "com.example.corvel.desktop";
  for (const auto& c : cases) {
    c.send(file);
    // Each update is fetched before the next one is sent, so an update too many would show up as a
    // mismatch in the following case.
    auto update = dock.next();
    EXPECT_EQ(describe(update.properties), c.expected);
    EXPECT_EQ(update.app_uri, "application://" + file);
    EXPECT_TRUE(g_str_has_prefix(update.path.c_str(), "/com/canonical/unity/launcherentry/")) << update.path;
    if (update.properties) g_variant_unref(update.properties);
  }
}

TEST(LauncherEntry, SendsNothingForBadRequests) {
  LauncherListener dock;
  set_launcher_badge(3, "");
  // The byte 0xff cannot occur in UTF-8, which D-Bus requires of its strings. The other bad
  // requests are an empty file name and a progress call with neither status nor value.
  set_launcher_badge(3, std::string("bad\xff.desktop"));
  set_launcher_progress(std::nullopt, std::nullopt, "com.example.corvel.desktop");
  // Sent last from the same connection: it arrives first only when nothing came before it.
  set_launcher_badge(7, "com.example.corvel.desktop");
  auto update = dock.next();
  // A badge of 3 that slipped out would be first in the queue and read "count=x:3".
  EXPECT_EQ(describe(update.properties), "count=x:7;count-visible=b:true");
  if (update.properties) g_variant_unref(update.properties);
}

}  // namespace
}  // namespace corvel

// The child of the threadsafe death test comes through here as well: InitGoogleTest reads the
// flags that tell it which test to run.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
