#pragma once

#include <memory>
#include <string>

#include "tests/support/ChildProcess.h"

namespace quillmere::testing {

// A D-Bus session bus of the test's own, for desktop services that talk
// D-Bus: nothing of the user's session is reached. The daemon stops with the
// object. Throws std::runtime_error when dbus-daemon cannot be started.
class PrivateBus {
 public:
  PrivateBus();
  const std::string& address() const { return address_; }

 private:
  std::unique_ptr<ChildProcess> daemon_;
  std::string address_;
};

}  // namespace quillmere::testing
