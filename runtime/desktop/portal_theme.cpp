/*
 * Reads the desktop's colour scheme from the settings portal once, on the calling thread, or
 * follows its changes on a thread of the watcher's own. That thread subscribes, then alternates
 * between delivering queued messages and polling two descriptors: the bus and an eventfd that the
 * destructor writes to. Both ways decode the value through theme_from_value(). Without a bus or a
 * usable answer the read gives none, and the watcher's thread ends quietly with a debug line.
 */
#include "runtime/desktop/portal_theme.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "runtime/desktop/dbus_session.h"
#include "runtime/log.h"

namespace corvel {
namespace {

constexpr const char* kTarget = "corvel_runtime_webkit";
constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";
// Matches a change of any setting; theme_from_signal() picks out the colour scheme.
constexpr const char* kSettingChangedRule =
    "type='signal',interface='org.freedesktop.portal.Settings',member='SettingChanged'";
constexpr int kReadTimeoutMs = 5000;

// The portal wraps values in one variant, and its older Read method in a second one.
std::optional<Theme> theme_from_value(DBusMessageIter* iter) {
  // Works on a copy, so the caller's iterator stays where it was. The loop takes any depth of
  // wrapping: a uint32 in two variants is reached after two rounds.
  DBusMessageIter current = *iter;
  while (dbus_message_iter_get_arg_type(&current) == DBUS_TYPE_VARIANT) {
    DBusMessageIter inner;
    dbus_message_iter_recurse(&current, &inner);
    current = inner;
  }
  if (dbus_message_iter_get_arg_type(&current) != DBUS_TYPE_UINT32) return std::nullopt;
  dbus_uint32_t scheme = 0;
  dbus_message_iter_get_basic(&current, &scheme);
  // Only 1 means dark; 0, 2 and any other number give Light. None is kept for a value of the wrong
  // type.
  return scheme == 1 ? Theme::Dark : Theme::Light;
}

std::optional<std::string> read_string(DBusMessageIter* iter) {
  if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_STRING) return std::nullopt;
  const char* text = nullptr;
  dbus_message_iter_get_basic(iter, &text);
  // The text belongs to the message, so it is copied before the message can be released.
  return std::string(text);
}

DBusMessage* new_read_call() {
  DBusMessage* call = dbus_message_new_method_call(kPortalName, kPortalPath, kSettingsInterface, "Read");
  if (call == nullptr) return nullptr;
  if (!dbus_message_append_args(call, DBUS_TYPE_STRING, &kAppearance, DBUS_TYPE_STRING, &kColorScheme,
                                DBUS_TYPE_INVALID)) {
    dbus_message_unref(call);
    return nullptr;
  }
  return call;
}

std::optional<Theme> theme_from_reply(DBusMessage* reply) {
  DBusMessageIter iter;
  if (!dbus_message_iter_init(reply, &iter)) return std::nullopt;
  return theme_from_value(&iter);
}

std::optional<Theme> call_read(DBusConnection* connection) {
  DBusMessage* call = new_read_call();
  if (call == nullptr) return std::nullopt;
  DBusError error;
  dbus_error_init(&error);
  // Blocks the calling thread for up to five seconds when the portal is slow to answer.
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, call, kReadTimeoutMs, &error);
  dbus_message_unref(call);
  if (reply == nullptr) {
    log::debug(kTarget, std::string("Failed to read the desktop colour scheme: ") + error.message);
    dbus_error_free(&error);
    return std::nullopt;
  }
  auto theme = theme_from_reply(reply);
  dbus_message_unref(reply);
  if (!theme) log::debug(kTarget, "The desktop colour scheme has an unexpected type");
  return theme;
}

// The new theme when the message announces a change of the colour scheme.
std::optional<Theme> theme_from_signal(DBusMessage* message) {
  if (!dbus_message_is_signal(message, kSettingsInterface, "SettingChanged")) return std::nullopt;
  DBusMessageIter iter;
  if (!dbus_message_iter_init(message, &iter)) return std::nullopt;
  auto name_space = read_string(&iter);
  // The arguments are namespace, key and value, in that order. Each is checked before the iterator
  // moves on, so a signal that is too short or of another shape gives none.
  if (!name_space || *name_space != kAppearance || !dbus_message_iter_next(&iter)) return std::nullopt;
  auto key = read_string(&iter);
  if (!key || *key != kColorScheme || !dbus_message_iter_next(&iter)) return std::nullopt;
  return theme_from_value(&iter);
}

bool subscribe(DBusConnection* connection) {
  DBusError error;
  dbus_error_init(&error);
  dbus_bus_add_match(connection, kSettingChangedRule, &error);
  if (!dbus_error_is_set(&error)) return true;
  log::debug(kTarget, std::string("Cannot follow the desktop colour scheme: ") + error.message);
  dbus_error_free(&error);
  return false;
}

void deliver_queued(DBusConnection* connection, const PortalThemeWatcher::ThemeCallback& on_change) {
  // Popping hands over the reference, so each message is released here, whether or not it was a
  // theme change.
  while (DBusMessage* message = dbus_connection_pop_message(connection)) {
    if (auto theme = theme_from_signal(message)) on_change(*theme);
    dbus_message_unref(message);
  }
}

// Waits for bus traffic or the wake-up; false when the watcher is to stop.
bool wait_for_traffic(int bus_fd, int wake_fd) {
  pollfd fds[] = {{bus_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  while (poll(fds, 2, -1) < 0) {
    // A signal handler may interrupt the wait, which then simply starts again; any other failure
    // ends the watcher.
    if (errno != EINTR) return false;
  }
  // Looks only at the wake-up, so a stop wins when both are ready. A hang-up of the bus also
  // returns true, and receive() then finds the connection closed.
  return (fds[1].revents & POLLIN) == 0;
}

void receive(DBusConnection* connection, int wake_fd, const PortalThemeWatcher::ThemeCallback& on_change) {
  int bus_fd = -1;
  if (!dbus_connection_get_unix_fd(connection, &bus_fd)) return;
  while (true) {
    // The queue is emptied before waiting: messages that libdbus has already read, perhaps while
    // subscribing, no longer make the descriptor readable, and poll would sleep on them. It also
    // comes before the connection check, so changes that arrived ahead of a disconnect are still
    // delivered.
    deliver_queued(connection, on_change);
    if (!dbus_connection_get_is_connected(connection)) {
      log::debug(kTarget, "The session bus closed; no longer following the desktop colour scheme");
      return;
    }
    if (!wait_for_traffic(bus_fd, wake_fd)) return;
    // The zero timeout moves what is there into the queue without blocking, so that the wait stays
    // in poll, where the wake-up can end it.
    dbus_connection_read_write(connection, 0);
  }
}

void watch(int wake_fd, const PortalThemeWatcher::ThemeCallback& on_change, const std::function<void()>& on_subscribed) {
  auto connection = dbus::open_session_bus();
  if (!connection) {
    log::debug(kTarget, "No session bus to follow the desktop colour scheme: " + connection.error());
    return;
  }
  if (!subscribe(connection->get())) return;
  // Called on the watcher's thread once the match rule is in place. A theme read from then on
  // cannot miss a later change.
  if (on_subscribed) on_subscribed();
  receive(connection->get(), wake_fd, on_change);
}

}  // namespace

std::optional<Theme> read_portal_color_scheme() {
  auto connection = dbus::session_bus();
  if (!connection) {
    log::debug(kTarget, "No session bus to read the desktop colour scheme: " + connection.error());
    return std::nullopt;
  }
  auto theme = call_read(connection->get());
  dbus::discard_incoming(connection->get());
  return theme;
}

// Both callbacks run on the new thread, which holds its own copies of them and of the descriptor
// and so never touches the watcher object. If the eventfd cannot be made, no thread starts and the
// destructor has nothing to do.
PortalThemeWatcher::PortalThemeWatcher(ThemeCallback on_change, std::function<void()> on_subscribed) {
  wake_fd_ = eventfd(0, EFD_CLOEXEC);
  if (wake_fd_ < 0) {
    log::error(kTarget, std::string("Cannot start the colour scheme watcher: ") + std::strerror(errno));
    return;
  }
  thread_ = std::thread([fd = wake_fd_, on_change = std::move(on_change), on_subscribed = std::move(on_subscribed)] {
    watch(fd, on_change, on_subscribed);
  });
}

PortalThemeWatcher::~PortalThemeWatcher() {
  if (wake_fd_ < 0) return;
  uint64_t one = 1;
  // An eventfd takes a whole 8-byte integer. Nothing reads it back, so it stays readable, and a
  // stop written while a callback runs is seen at the next wait.
  if (write(wake_fd_, &one, sizeof one) < 0) {
    // The thread cannot be told to stop: leave it (and its descriptor) to the end of the process.
    log::error(kTarget, std::string("Cannot stop the colour scheme watcher: ") + std::strerror(errno));
    thread_.detach();
    return;
  }
  // Waits for a callback in progress, so the watcher must not be destroyed from one of its
  // callbacks. The descriptor is closed only afterwards, as the thread polls it until it ends.
  thread_.join();
  close(wake_fd_);
}

}  // namespace corvel
