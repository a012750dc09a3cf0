// Turning a conversation into a reminder or a calendar event, and finding a
// date for either in the open conversation.
#include <unicode/calendar.h>

#include <exception>

#include "models/app/AppModel.h"
#include "models/base/Background.h"
#include "models/base/DateTexts.h"
#include "platform/Log.h"
#include "text/DateFormatter.h"
#include "text/HTMLText.h"

namespace quillmere {

namespace {

// The object is built on the first call, and the language makes that thread-safe, which matters
// because attempt() logs from the background job.
const Log& log() {
  static const Log log(kApplicationID, "calendar");
  return log;
}

// Used only when the message gave a time: an event starting at 14:00 ends at 15:00.
constexpr double kEventLength = 3600;  // seconds of a timed event
constexpr std::ptrdiff_t kReminderSnippetLength = 300;

// How a write to the calendar store ended: empty when it worked.
struct Outcome {
  // Set with an empty error, so the flag has to be read before the text.
  bool notGranted = false;
  std::string error;  // the service's description of a refused save
};

// Runs inside the background job and turns an exception into a value, so the ending handler can
// choose a toast without catching anything itself.
template <class Write>
Outcome attempt(Write write) {
  try {
    write();
    return {};
  } catch (const CalendarStore::NotGranted& error) {
    log().info("Calendar service unreachable: %s", error.what());
    return {true, {}};
  } catch (const std::exception& error) {
    // The failure toast shows the service's words; the log keeps them too.
    log().error("The calendar service refused a change: %s", error.what());
    return {false, error.what()};
  }
}

// Splits a moment into the day, and if asked the time, that the given calendar shows for it.
// Without withTime, hour and minute stay as DayParts made them, marking a date with no time.
CalendarStore::DayParts dayParts(Date date, bool withTime, const Calendar& calendar) {
  auto cal = calendar.makeICUCalendar();
  UErrorCode status = U_ZERO_ERROR;
  // ICU counts in milliseconds: 1700000000 s becomes 1700000000000, which a UTC Gregorian calendar
  // reads as 14 November 2023, 22:13.
  cal->setTime(date.secondsSince1970 * 1000.0, status);
  CalendarStore::DayParts parts;
  parts.year = cal->get(UCAL_YEAR, status);
  // ICU numbers months from 0, so November arrives as 10 and is stored as 11.
  parts.month = cal->get(UCAL_MONTH, status) + 1;
  parts.day = cal->get(UCAL_DATE, status);
  if (withTime) {
    parts.hour = cal->get(UCAL_HOUR_OF_DAY, status);
    parts.minute = cal->get(UCAL_MINUTE, status);
  }
  return parts;
}

std::string senderLine(const ThreadSummary& thread) {
  return "From " + thread.sender.displayName() + " <" + thread.sender.email + ">";
}

}  // namespace

std::optional<EventSuggestion> AppModel::eventSuggestion() const {
  // The qualified name is needed: inside the member, a plain eventSuggestion would find this
  // method, which takes no arguments.
  return quillmere::eventSuggestion(messages(), now(), calendar());
}

void AppModel::addToReminders(const ThreadSummary& thread) {
  CalendarStore::Reminder reminder;
  reminder.title = thread.subject.empty() ? "Reply to " + thread.sender.displayName() : thread.subject;
  reminder.notes = senderLine(thread) + "\n\n" + HTMLText::snippet(thread.snippet, kReminderSnippetLength);
  // Without a suggestion, due stays unset and the reminder is still added.
  if (auto suggestion = eventSuggestion()) reminder.due = dayParts(suggestion->date, suggestion->hasTime, calendar());
  // The job holds its own copies of the store handle and the reminder, since the thread reference
  // may not outlive this call.
  Background::run(
      this, [store = calendarStore_, reminder](std::stop_token) { return attempt([&] { store->addReminder(reminder); }); },
      [this](Outcome outcome) {
        // Tested first because this outcome carries no error text and would otherwise reach the
        // success toast.
        if (outcome.notGranted)
          showToast("Quillmere couldn't reach Reminders on this computer.", "checklist", Tone::warning);
        else if (!outcome.error.empty())
          showToast("Couldn't add to Reminders: " + outcome.error, "exclamationmark.triangle.fill", Tone::danger);
        else
          showToast("Added to Reminders", "checklist", Tone::success);
      });
}

void AppModel::addToCalendar(const ThreadSummary& thread, Date date, bool hasTime) {
  // One calendar serves the day parts, the start of day and the toast's wording, so all three
  // agree on the day.
  const auto cal = calendar();
  CalendarStore::Event event;
  event.title = thread.subject.empty() ? "With " + thread.sender.displayName() : thread.subject;
  event.notes = senderLine(thread);
  if (hasTime) {
    event.start = date;
    event.end = date.adding(kEventLength);
  } else {
    event.allDay = dayParts(date, false, cal);
    // An all-day event has no length of its own: both ends sit at the start of the day, and allDay
    // names the date.
    event.start = event.end = cal.startOfDay(date);
  }
  // Worded before the job starts, so the toast names the date as it was when the user asked.
  const std::string dateText =
      hasTime ? formatDateTime(date, cal)
              : DateFormatter(cal, DateFormatter::Style::full, DateFormatter::Style::none).string(date);
  Background::run(
      this, [store = calendarStore_, event](std::stop_token) { return attempt([&] { store->addEvent(event); }); },
      [this, dateText](Outcome outcome) {
        if (outcome.notGranted)
          showToast("Quillmere couldn't reach Calendar on this computer.", "calendar", Tone::warning);
        else if (!outcome.error.empty())
          showToast("Couldn't add to Calendar: " + outcome.error, "exclamationmark.triangle.fill", Tone::danger);
        else
          showToast("Added to Calendar for " + dateText, "calendar", Tone::success);
      });
}

}  // namespace quillmere
