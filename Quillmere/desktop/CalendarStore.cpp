#include "desktop/CalendarStore.h"

namespace quillmere {

namespace {

class NoCalendarStore : public CalendarStore {
 public:
  void addReminder(const Reminder&) override { throw NotGranted("No calendar service on this computer"); }
  void addEvent(const Event&) override { throw NotGranted("No calendar service on this computer"); }
};

}  // namespace

std::shared_ptr<CalendarStore> CalendarStore::none() { return std::make_shared<NoCalendarStore>(); }

}  // namespace quillmere
