// Reminders and events in Evolution Data Server's default task list and
// calendar, on a session bus of the test's own that starts the services,
// read back through the service's own client.
#include "desktop/evolution/EvolutionCalendar.h"

#include <gtest/gtest.h>

#include <libecal/libecal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/EvolutionBus.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;

// What the service holds of one stored item.
struct Stored {
  std::string summary;
  std::string description;
  // The trailing Z marks UTC; a floating time has none, which is how the tests tell the two apart.
  std::string start;  // "YYYYMMDD" for a day, "YYYYMMDDTHHMMSS[Z]" for a time; "" when absent
  std::string end;
  std::string due;
};

std::string text(ICalTime* time) {
  // Takes over the caller's reference, so it is released on both ways out. An absent property can
  // arrive as a null pointer or as a null time, and both read as empty text.
  if (!time || i_cal_time_is_null_time(time)) {
    if (time) g_object_unref(time);
    return "";
  }
  gchar* ical = i_cal_time_as_ical_string(time);
  std::string result = ical;
  g_free(ical);
  g_object_unref(time);
  return result;
}

// Every item of the default task list or calendar, by summary.
std::vector<Stored> storedItems(bool tasks) {
  GError* error = nullptr;
  ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
  if (!registry) {
    ADD_FAILURE() << (error ? error->message : "no registry");
    return {};
  }
  ESource* source = tasks ? e_source_registry_ref_default_task_list(registry)
                          : e_source_registry_ref_default_calendar(registry);
  // Connects as the calendar under test does, without waiting for the source to come online.
  EClient* client = e_cal_client_connect_sync(
      source, tasks ? E_CAL_CLIENT_SOURCE_TYPE_TASKS : E_CAL_CLIENT_SOURCE_TYPE_EVENTS, static_cast<guint32>(-1), nullptr, &error);
  std::vector<Stored> items;
  GSList* components = nullptr;
  // The query "#t" is the constant true, so it matches every item.
  if (client && e_cal_client_get_object_list_sync(E_CAL_CLIENT(client), "#t", &components, nullptr, &error)) {
    for (GSList* item = components; item; item = item->next) {
      auto* component = static_cast<ICalComponent*>(item->data);
      // The library gives null for an item without a description; a summary is expected on every
      // item, as the calendar sets one each time.
      const char* description = i_cal_component_get_description(component);
      items.push_back({i_cal_component_get_summary(component), description ? description : "",
                       text(i_cal_component_get_dtstart(component)), text(i_cal_component_get_dtend(component)),
                       text(i_cal_component_get_due(component))});
    }
    // Frees the list together with its components, so the texts had to be copied into the results
    // before.
    e_util_free_nullable_object_slist(components);
  }
  if (error) {
    // A failed connection or query marks the test as failed but does not stop it; the caller goes
    // on with whatever was collected.
    ADD_FAILURE() << error->message;
    g_error_free(error);
  }
  if (client) g_object_unref(client);
  g_object_unref(source);
  g_object_unref(registry);
  // The tests pick items by position, and the order in which the service returns them is not to be
  // relied on.
  std::sort(items.begin(), items.end(), [](const Stored& a, const Stored& b) { return a.summary < b.summary; });
  return items;
}

TEST(EvolutionCalendarTest, ARemindersTitleNotesAndDueParts) {
  // Comes before the first call, since the calendar finds the services through the session bus.
  testing::EvolutionBus bus;
  EvolutionCalendar calendar;
  calendar.addReminder({.title = "Forms", .notes = "From Bea <bea@example.org>\n\nPlease send",
                        .due = CalendarStore::DayParts{2027, 3, 12, 15, 30}});
  calendar.addReminder({.title = "No time", .notes = "", .due = CalendarStore::DayParts{2027, 3, 12}});
  calendar.addReminder({.title = "Undated", .notes = "n"});
  auto items = storedItems(true);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].summary, "Forms");
  EXPECT_EQ(items[0].description, "From Bea <bea@example.org>\n\nPlease send");
  // No trailing Z: the due time is floating, exactly the parts that were given.
  EXPECT_EQ(items[0].due, "20270312T153000");
  EXPECT_EQ(items[1].summary, "No time");
  // Without an hour the due value is a plain day, not midnight.
  EXPECT_EQ(items[1].due, "20270312");
  EXPECT_EQ(items[2].due, "");
}

TEST(EvolutionCalendarTest, TimedAndAllDayEvents) {
  testing::EvolutionBus bus;
  EvolutionCalendar calendar;
  // 2027-03-12 15:00 UTC for one hour.
  const Date start = Date::fromUnix(1'804'863'600);
  calendar.addEvent({.title = "Call", .notes = "From Bea <bea@example.org>", .start = start,
                     .end = start.adding(3600)});
  calendar.addEvent({.title = "Deadline", .notes = "", .allDay = CalendarStore::DayParts{2027, 3, 31},
                     .start = start, .end = start});
  auto items = storedItems(false);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].summary, "Call");
  EXPECT_EQ(items[0].start, "20270312T150000Z");
  EXPECT_EQ(items[0].end, "20270312T160000Z");
  EXPECT_EQ(items[1].summary, "Deadline");
  EXPECT_EQ(items[1].start, "20270331");
  // The end is exclusive, so an event on 31 March alone ends on 1 April, across the month's
  // border.
  EXPECT_EQ(items[1].end, "20270401");
}

TEST(EvolutionCalendarTest, WithoutTheServiceNothingIsGrantedAtOnce) {
  testing::TempDir dir;
  // The socket path lies in a fresh directory where nothing listens, so connecting to the bus
  // fails. The variable belongs to the whole process and stays set after this test.
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus").string()).c_str(), 1);
  EvolutionCalendar calendar;
  const auto started = std::chrono::steady_clock::now();
  // The title alone is enough: connecting comes first, so the exception is thrown before any
  // component is built.
  EXPECT_THROW(calendar.addReminder({.title = "x"}), CalendarStore::NotGranted);
  EXPECT_THROW(calendar.addEvent({.title = "x"}), CalendarStore::NotGranted);
  // The bound covers both calls together, so neither may sit through a long D-Bus timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

}  // namespace
}  // namespace quillmere
