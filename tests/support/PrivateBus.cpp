/*
 * Starts a dbus-daemon as a child process and takes the bus address from the first line it prints.
 */
#include "tests/support/PrivateBus.h"

#include <stdexcept>

namespace quillmere::testing {

PrivateBus::PrivateBus() {
  daemon_ = std::make_unique<ChildProcess>("/usr/bin/dbus-daemon",
                                           std::vector<std::string>{"--session", "--nofork", "--print-address=1"},
                                           std::map<std::string, std::string>{{"PATH", "/usr/bin:/bin"}});
  // The daemon prints its address on descriptor 1, its standard output. No line or an empty one
  // counts as a failed start.
  auto line = daemon_->readLine();
  if (!line || line->empty()) throw std::runtime_error("dbus-daemon did not start");
  address_ = *line;
}

}  // namespace quillmere::testing
