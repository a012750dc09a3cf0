#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

#include "tests/support/SessionConnectionHold.h"
#include "tests/support/TempDir.h"

namespace quillmere::testing {

// A private D-Bus session bus with an unlocked gnome-keyring serving the
// Secret Service on it, for the tests of the keyring layer. shared() starts
// both on first use (in a temporary home, so the user's own keyring is never
// touched), points DBUS_SESSION_BUS_ADDRESS at the bus and stops them when
// the process exits. Throws std::runtime_error when dbus-daemon or
// gnome-keyring-daemon cannot be started. Not thread-safe.
class KeyringSession {
 public:
  static KeyringSession& shared();
  ~KeyringSession();

  const std::string& busAddress() const { return address_; }

  // Makes the bus refuse (true) or allow again (false) every request that
  // creates a secret item, so a store fails after it reached the service
  // while reads and deletes still work.
  void refuseNewItems(bool refuse);
  // Makes the bus refuse (true) or pass again (false) every call to the
  // Secret Service, as a desktop whose keyring is not running: every
  // keyring call fails at once.
  void refuseEveryCall(bool refuse);

 private:
  KeyringSession();
  void writeConfig();
  void callBus(const char* method, const char* argument, std::string* reply);

  TempDir dir_{"quillmere-keyring"};
  std::string address_;
  pid_t bus_ = -1;
  pid_t keyring_ = -1;
  bool refuseNewItems_ = false;
  bool refuseEveryCall_ = false;
  std::unique_ptr<SessionConnectionHold> sessionConnection_;
};

}  // namespace quillmere::testing
