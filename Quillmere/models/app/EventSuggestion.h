#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/Date.h"
#include "model/MessageDetail.h"
#include "text/Calendar.h"

namespace quillmere {

// A moment named in mail that could become a calendar event or a due date.
struct EventSuggestion {
  Date date;
  bool hasTime = false;  // the words named a time of day
  bool operator==(const EventSuggestion&) const = default;
};

// How much of the message is searched, in characters.
inline constexpr size_t kEventSuggestionCharacters = 4000;

// The first date still to come (later than now) that the last message
// names in its first 4000 characters: its plain text, else the plain text
// of its HTML. Absent without messages or such a date. Any thread.
std::optional<EventSuggestion> eventSuggestion(const std::vector<MessageDetail>& messages, Date now,
                                               const Calendar& calendar);

// A suggestion's date as menus and suggestions name it: the medium date
// with the short time when it has a time, else the medium date alone.
std::string dateText(const EventSuggestion& suggestion, const Calendar& calendar);

}  // namespace quillmere
