#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "model/Date.h"

namespace quillmere {

// The user's calendar and task list on this computer: the model writes one
// event or one reminder into the default calendar or task list and lets it
// go. Calls block (the service is reached over D-Bus) and may be made from
// any thread, one object per call or shared; the model runs them off the
// main thread.
class CalendarStore {
 public:
  // The service cannot be reached, or it has no default calendar or task
  // list: the desktop's form of access not being granted.
  class NotGranted : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };
  // The service refused to store the item; what() is its own description.
  class SaveError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // A day on the calendar, with a time of day when one is known: floating,
  // read in the user's own time zone, as a reminder's due date is.
  struct DayParts {
    int year = 0;
    int month = 0;  // 1...12
    int day = 0;
    std::optional<int> hour;
    std::optional<int> minute;
    bool operator==(const DayParts&) const = default;
  };

  struct Reminder {
    std::string title;
    std::string notes;
    std::optional<DayParts> due;  // absent: no due date
    bool operator==(const Reminder&) const = default;
  };

  struct Event {
    std::string title;
    std::string notes;
    // An all-day event on that day; absent: from start to end.
    std::optional<DayParts> allDay;
    Date start;
    Date end;
    bool operator==(const Event&) const = default;
  };

  virtual ~CalendarStore() = default;
  // Store the item with commit; throw NotGranted or SaveError.
  virtual void addReminder(const Reminder& reminder) = 0;
  virtual void addEvent(const Event& event) = 0;

  // A store that is never reachable: the models' default.
  static std::shared_ptr<CalendarStore> none();
};

}  // namespace quillmere
