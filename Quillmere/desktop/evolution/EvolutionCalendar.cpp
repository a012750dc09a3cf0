/*
 * Writes reminders and events into the user's default task list or calendar through the blocking
 * calls of Evolution's client library. Each request connects to the right default source, builds
 * one iCalendar component, gives it the common fields and its times, and saves it. Failing to
 * reach a source is reported as NotGranted, failing to store the item as SaveError. GObject
 * references are held in owning pointers, so an exception at any step releases what was acquired.
 */
#include "desktop/evolution/EvolutionCalendar.h"

#include <libecal/libecal.h>

#include <ctime>
#include <memory>
#include <string>

namespace quillmere {

namespace {

// A network calendar that is still connecting takes the item into its local
// copy rather than holding the user up.
constexpr guint32 kConnectSeconds = static_cast<guint32>(-1);

// Drops one reference and does not destroy the object outright; the library may hold references of
// its own.
template <class T>
struct Unref {
  void operator()(T* object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using Owned = std::unique_ptr<T, Unref<T>>;

// Takes the error's message and frees it.
std::string take(GError* error, const char* otherwise) {
  if (!error) return otherwise;
  // The text belongs to the error, so it is copied before the error is freed.
  std::string message = error->message ? error->message : otherwise;
  g_error_free(error);
  return message;
}

enum class Kind { tasks, events };

// The client of the default task list or calendar; throws NotGranted when
// the service or the default source cannot be reached.
Owned<ECalClient> connectDefault(Kind kind) {
  GError* error = nullptr;
  Owned<ESourceRegistry> registry(e_source_registry_new_sync(nullptr, &error));
  if (!registry) throw CalendarStore::NotGranted(take(error, "The calendar service is not running"));
  Owned<ESource> source(kind == Kind::tasks ? e_source_registry_ref_default_task_list(registry.get())
                                            : e_source_registry_ref_default_calendar(registry.get()));
  // These lookups return null without filling in an error, hence the fixed message.
  if (!source) throw CalendarStore::NotGranted("There is no default calendar or task list");
  EClient* client = e_cal_client_connect_sync(
      source.get(), kind == Kind::tasks ? E_CAL_CLIENT_SOURCE_TYPE_TASKS : E_CAL_CLIENT_SOURCE_TYPE_EVENTS,
      kConnectSeconds, nullptr, &error);
  if (!client) throw CalendarStore::NotGranted(take(error, "The calendar could not be opened"));
  // The reference returned by the connect call passes to the owning pointer; the cast adds none.
  return Owned<ECalClient>(E_CAL_CLIENT(client));
}

// A floating day, with its time when it has one.
Owned<ICalTime> floatingTime(const CalendarStore::DayParts& parts) {
  Owned<ICalTime> time(i_cal_time_new_null_time());
  i_cal_time_set_date(time.get(), parts.year, parts.month, parts.day);
  // The hour decides the kind of value: 12 March 2027 with 15 and 30 becomes 20270312T153000,
  // without an hour the plain day 20270312. A missing minute counts as 0, and a minute without an
  // hour is ignored. No zone is set, so the time means the user's local clock.
  if (parts.hour) {
    i_cal_time_set_time(time.get(), *parts.hour, parts.minute.value_or(0), 0);
  } else {
    i_cal_time_set_is_date(time.get(), TRUE);
  }
  return time;
}

Owned<ICalTime> utcTime(Date date) {
  // FALSE makes this a point in time and not a whole day, even at midnight.
  return Owned<ICalTime>(i_cal_time_new_from_timet_with_zone(static_cast<time_t>(date.secondsSince1970), FALSE,
                                                              i_cal_timezone_get_utc_timezone()));
}

void describe(ICalComponent* component, const std::string& title, const std::string& notes) {
  // Each item gets a fresh identifier, so adding the same reminder twice stores two items. The
  // component copies the string, which is why it can be freed at once.
  gchar* uid = e_util_generate_uid();
  i_cal_component_set_uid(component, uid);
  g_free(uid);
  i_cal_component_set_summary(component, title.c_str());
  // Empty notes leave the property out altogether instead of storing an empty one.
  if (!notes.empty()) i_cal_component_set_description(component, notes.c_str());
  Owned<ICalTime> stamp(i_cal_time_new_current_with_zone(i_cal_timezone_get_utc_timezone()));
  i_cal_component_set_dtstamp(component, stamp.get());
}

void save(ECalClient* client, ICalComponent* component) {
  GError* error = nullptr;
  gchar* uid = nullptr;
  const bool saved =
      e_cal_client_create_object_sync(client, component, E_CAL_OPERATION_FLAG_NONE, &uid, nullptr, &error);
  // The service hands back the stored item's identifier, which nobody here needs but the caller
  // has to free; after a failure it is still null, which g_free accepts.
  g_free(uid);
  if (!saved) throw CalendarStore::SaveError(take(error, "The item could not be saved"));
}

}  // namespace

void EvolutionCalendar::addReminder(const Reminder& reminder) {
  auto client = connectDefault(Kind::tasks);
  Owned<ICalComponent> task(i_cal_component_new_vtodo());
  describe(task.get(), reminder.title, reminder.notes);
  // Without a due date the task carries no due property and stays undated.
  if (reminder.due) i_cal_component_set_due(task.get(), floatingTime(*reminder.due).get());
  save(client.get(), task.get());
}

void EvolutionCalendar::addEvent(const Event& event) {
  auto client = connectDefault(Kind::events);
  Owned<ICalComponent> component(i_cal_component_new_vevent());
  describe(component.get(), event.title, event.notes);
  if (event.allDay) {
    // An all-day event ends, exclusively, at the start of the next day.
    auto start = floatingTime(*event.allDay);
    // The adjustment changes its object in place, so the end starts as a copy. One day more than
    // 31 March gives 1 April, as the call carries over into the next month. The day should come
    // without an hour, or both ends would turn into times.
    Owned<ICalTime> end(i_cal_time_clone(start.get()));
    i_cal_time_adjust(end.get(), 1, 0, 0, 0);
    i_cal_component_set_dtstart(component.get(), start.get());
    i_cal_component_set_dtend(component.get(), end.get());
  } else {
    // Timed events are stored in UTC, so they mark the same instant whatever zone the calendar is
    // shown in.
    i_cal_component_set_dtstart(component.get(), utcTime(event.start).get());
    i_cal_component_set_dtend(component.get(), utcTime(event.end).get());
  }
  save(client.get(), component.get());
}

}  // namespace quillmere
