#pragma once

namespace quillmere::testing {

// GLib's shared connection to the session bus at DBUS_SESSION_BUS_ADDRESS,
// held for the object's lifetime with exit-on-close off. GLib ends the whole
// process when that connection closes, and drops the shared connection with
// its last reference (a new one would end the process again), so a test
// whose private bus stops before the process exits holds one of these
// until then. Make it after pointing DBUS_SESSION_BUS_ADDRESS at the bus.
class SessionConnectionHold {
 public:
  SessionConnectionHold();
  ~SessionConnectionHold();
  SessionConnectionHold(const SessionConnectionHold&) = delete;
  SessionConnectionHold& operator=(const SessionConnectionHold&) = delete;

 private:
  void* connection_ = nullptr;  // GDBusConnection*
};

}  // namespace quillmere::testing
