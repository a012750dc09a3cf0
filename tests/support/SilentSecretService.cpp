/*
 * Owns the Secret Service name on the session bus and keeps its callers waiting. A filter on a
 * connection of its own takes each method call sent to it before GDBus can answer, and stores it.
 * answerFromNowOn() replies to the stored calls with an error and makes the filter do the same for
 * later ones. The filter runs on GDBus's worker thread, so the list and the switch share a lock.
 */
#include "tests/support/SilentSecretService.h"

#include <gio/gio.h>

#include <mutex>
#include <stdexcept>
#include <vector>

namespace quillmere::testing {

namespace {

constexpr const char* kName = "org.freedesktop.secrets";

// Built from the call, so the error carries the serial and the destination that match it to the
// waiting caller.
void answer(GDBusConnection* connection, GDBusMessage* call) {
  GDBusMessage* error =
      g_dbus_message_new_method_error_literal(call, "org.freedesktop.DBus.Error.Failed", "the keyring can't be read");
  g_dbus_connection_send_message(connection, error, G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
  g_object_unref(error);
}

}  // namespace

struct SilentSecretService::State {
  GDBusConnection* connection = nullptr;
  guint filter = 0;
  // State below is protected by lock.
  mutable std::mutex lock;
  // Each entry owns one reference, dropped once the call is answered.
  std::vector<GDBusMessage*> held;
  bool answering = false;
};

namespace {

// Runs on GDBus's worker thread for every message that arrives.
GDBusMessage* takeCalls(GDBusConnection* connection, GDBusMessage* message, gboolean incoming, gpointer data) {
  auto* state = static_cast<SilentSecretService::State*>(data);
  // Returning the message passes it on to GDBus's normal handling; replies must go that way, or
  // the constructor's own RequestName call would never complete.
  if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) return message;
  const char* destination = g_dbus_message_get_destination(message);
  if (!destination || g_strcmp0(destination, "org.freedesktop.DBus") == 0) return message;
  // Testing the switch and storing the call under one lock keeps a call from being stored after
  // answerFromNowOn() has emptied the list.
  std::lock_guard guard(state->lock);
  if (state->answering) {
    answer(connection, message);
  } else {
    // A reference of the list's own, since the filter's is dropped below.
    state->held.push_back(G_DBUS_MESSAGE(g_object_ref(message)));
  }
  // A filter that returns null has consumed the message and must release it.
  g_object_unref(message);
  return nullptr;
}

}  // namespace

SilentSecretService::SilentSecretService() : state_(new State) {
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (address) {
    // A separate connection, not GLib's shared one, so closing it in the destructor doesn't affect
    // other users of the bus in this process.
    state_->connection = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
  }
  if (!state_->connection) {
    std::string message = error ? error->message : "no session bus";
    g_clear_error(&error);
    delete state_;
    throw std::runtime_error("SilentSecretService: " + message);
  }
  g_dbus_connection_set_exit_on_close(state_->connection, FALSE);
  // Added before the name is requested, so no call to that name can arrive ahead of the filter.
  state_->filter = g_dbus_connection_add_filter(state_->connection, takeCalls, state_, nullptr);
  // 4: DBUS_REQUEST_NAME_FLAG_DO_NOT_QUEUE; reply 1: the primary owner.
  GVariant* reply = g_dbus_connection_call_sync(state_->connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", kName, 4u),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  // Stays 0 when the request itself fails, so the one test below covers both an error and a name
  // already owned.
  guint32 result = 0;
  if (reply) {
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
  }
  g_clear_error(&error);
  if (result != 1) {
    // The destructor doesn't run when a constructor throws, so everything made so far is released
    // here.
    g_dbus_connection_remove_filter(state_->connection, state_->filter);
    g_object_unref(state_->connection);
    delete state_;
    throw std::runtime_error("SilentSecretService: couldn't own org.freedesktop.secrets");
  }
}

SilentSecretService::~SilentSecretService() {
  // Frees callers still waiting and releases the held messages. The filter is removed before
  // state_ is deleted, because it works on that pointer.
  answerFromNowOn();
  g_dbus_connection_remove_filter(state_->connection, state_->filter);
  g_dbus_connection_close_sync(state_->connection, nullptr, nullptr);
  g_object_unref(state_->connection);
  delete state_;
}

int SilentSecretService::heldCalls() const {
  std::lock_guard guard(state_->lock);
  return static_cast<int>(state_->held.size());
}

// The lock is held throughout, so a call arriving meanwhile waits and then gets its error straight
// away. A second call finds the list empty and does nothing more.
void SilentSecretService::answerFromNowOn() {
  std::lock_guard guard(state_->lock);
  state_->answering = true;
  for (GDBusMessage* call : state_->held) {
    answer(state_->connection, call);
    g_object_unref(call);
  }
  state_->held.clear();
}

}  // namespace quillmere::testing
