#include "runtime/desktop/instance_bus.h"

#include <gio/gio.h>

#include <memory>

namespace corvel {
namespace {

constexpr const char* kObjectPath = "/org/corvel/Instance";
constexpr const char* kInterface = "org.corvel.Instance";
constexpr const char* kIntrospection =
    "<node><interface name='org.corvel.Instance'>"
    "<method name='Launch'><arg type='as' name='arguments' direction='in'/>"
    "<arg type='s' name='working_directory' direction='in'/>"
    "<arg type='s' name='activation_token' direction='in'/></method>"
    "</interface></node>";
// RequestName: fail rather than queue behind the owner; its answers.
constexpr guint32 kDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kAlreadyOwner = 4;
// A running instance answers at once; one that is still starting answers once its loop runs.
constexpr int kHandOverTimeoutMs = 10000;
// The owner may end between our request and our call; then the name is free to take again.
constexpr int kAttempts = 5;

struct Receiver {
  std::function<void(Launch)> on_launch;
};

std::string take_error(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

Launch launch_of(GVariant* parameters) {
  Launch launch;
  GVariantIter* args = nullptr;
  const char* cwd = nullptr;
  const char* token = nullptr;
  g_variant_get(parameters, "(as&s&s)", &args, &cwd, &token);
  for (const char* arg = nullptr; g_variant_iter_next(args, "&s", &arg);) launch.args.emplace_back(arg);
  g_variant_iter_free(args);
  launch.working_directory = cwd;
  if (*token) launch.activation_token = token;
  return launch;
}

void on_method_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  if (g_strcmp0(method, "Launch") != 0) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s", method);
    return;
  }
  // Answered first: the launching process is done once its launch is here.
  Launch launch = launch_of(parameters);
  g_dbus_method_invocation_return_value(invocation, nullptr);
  static_cast<Receiver*>(data)->on_launch(std::move(launch));
}

const GDBusInterfaceVTable kVTable = {on_method_call, nullptr, nullptr, {}};

GVariant* launch_variant(const Launch& launch) {
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("as"));
  // The bus takes UTF-8 text only; an argument that is not would break the whole message.
  for (const auto& arg : launch.args) {
    gchar* valid = g_utf8_make_valid(arg.c_str(), static_cast<gssize>(arg.size()));
    g_variant_builder_add(&args, "s", valid);
    g_free(valid);
  }
  gchar* cwd = g_utf8_make_valid(launch.working_directory.c_str(), -1);
  gchar* token = g_utf8_make_valid(launch.activation_token.value_or("").c_str(), -1);
  GVariant* value = g_variant_new("(asss)", &args, cwd, token);
  g_free(token);
  g_free(cwd);
  return value;
}

// The bus's answer to RequestName, or an error text.
std::optional<guint32> request_name(GDBusConnection* bus, const std::string& name, std::string& error_text) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", name.c_str(), kDoNotQueue), G_VARIANT_TYPE("(u)"),
                                                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  if (!reply) {
    error_text = take_error(error);
    return std::nullopt;
  }
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  return answer;
}

// Hands the launch to the owner; false (with the error) when the call failed.
bool hand_over(GDBusConnection* bus, const std::string& name, const Launch& own, GError** error) {
  GVariant* reply = g_dbus_connection_call_sync(bus, name.c_str(), kObjectPath, kInterface, "Launch",
                                                launch_variant(own), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                kHandOverTimeoutMs, nullptr, error);
  if (reply) g_variant_unref(reply);
  return reply != nullptr;
}

bool owner_went_away(const GError* error) {
  return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT);
}

}  // namespace

InstanceClaimResult claim_instance(const std::string& bus_name, const Launch& own,
                                   std::function<void(Launch)> on_launch) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) return {InstanceClaim::NoBus, take_error(error)};
  // A sign-in window outlives a bus that goes away; GLib would end the process with it.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  // Registered before the name is ours, so no launch can reach the name and find nothing there.
  // Both live as long as the process (which claims once).
  static Receiver receiver;
  receiver.on_launch = std::move(on_launch);
  guint registration = g_dbus_connection_register_object(bus, kObjectPath, node->interfaces[0], &kVTable, &receiver,
                                                         nullptr, &error);
  if (registration == 0) return {InstanceClaim::Failed, take_error(error)};
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string error_text;
    auto answer = request_name(bus, bus_name, error_text);
    if (!answer) return {InstanceClaim::Failed, "the session bus refused the name " + bus_name + ": " + error_text};
    if (*answer == kPrimaryOwner || *answer == kAlreadyOwner) return {InstanceClaim::Owned, ""};
    if (hand_over(bus, bus_name, own, &error)) {
      g_dbus_connection_unregister_object(bus, registration);
      return {InstanceClaim::HandedOver, ""};
    }
    if (!owner_went_away(error)) {
      return {InstanceClaim::Failed, "the running instance did not take the launch: " + take_error(error)};
    }
    g_clear_error(&error);
  }
  return {InstanceClaim::Failed, "the bus name " + bus_name + " kept changing hands"};
}

}  // namespace corvel
