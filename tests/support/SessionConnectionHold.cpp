/*
 * Keeps one counted reference to the shared connection from constructor to destructor. If the bus
 * can't be reached, the pointer stays null and the destructor does nothing.
 */
#include "tests/support/SessionConnectionHold.h"

#include <gio/gio.h>

namespace quillmere::testing {

SessionConnectionHold::SessionConnectionHold() {
  if (GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    connection_ = connection;
  }
}

SessionConnectionHold::~SessionConnectionHold() {
  if (connection_) g_object_unref(static_cast<GDBusConnection*>(connection_));
}

}  // namespace quillmere::testing
