#pragma once

#include "desktop/CalendarStore.h"

namespace quillmere {

// The default calendar and task list of Evolution Data Server, reached over
// the session bus. Every call connects afresh (the registry, the default
// source, its client) and lets go afterwards, so a service started or
// configured later is found by the next call. Blocks; any thread.
class EvolutionCalendar : public CalendarStore {
 public:
  void addReminder(const Reminder& reminder) override;
  void addEvent(const Event& event) override;
};

}  // namespace quillmere
