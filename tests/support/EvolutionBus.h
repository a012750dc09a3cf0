#pragma once

#include <memory>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace quillmere::testing {

// A session bus of the test's own whose activated services (Evolution Data
// Server's address books, calendars and task lists among them) see only a
// temporary home. From construction on, this process uses it as its session
// bus and that home as its own (HOME, XDG folders, GSETTINGS_BACKEND=memory).
// Throws std::runtime_error when dbus-daemon cannot be started.
class EvolutionBus {
 public:
  EvolutionBus();

 private:
  TempDir dir_{"quillmere-eds"};
  std::unique_ptr<ChildProcess> daemon_;
};

}  // namespace quillmere::testing
