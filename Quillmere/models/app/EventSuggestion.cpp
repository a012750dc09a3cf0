/*
 * Searches the newest message's text for the first match that lies after `now`, and words the
 * result for display.
 */
#include "models/app/EventSuggestion.h"

#include "base/Unicode.h"
#include "models/base/DateTexts.h"
#include "text/DateFormatter.h"
#include "text/DateFinder.h"
#include "text/HTMLText.h"

namespace quillmere {

std::optional<EventSuggestion> eventSuggestion(const std::vector<MessageDetail>& messages, Date now,
                                               const Calendar& calendar) {
  if (messages.empty()) return std::nullopt;
  const auto& last = messages.back();
  // Declared outside the block because `text` may view into it; inside, the view would dangle
  // before the search runs.
  std::string converted;
  std::string_view text = last.text;
  if (text.empty()) {
    converted = HTMLText::plainText(last.html);
    text = converted;
  }
  text = Unicode::characterPrefix(text, kEventSuggestionCharacters);
  // Matches are tried in the finder's order, and one equal to `now` is passed over.
  for (const auto& match : DateFinder::find(text, now, calendar)) {
    if (match.date > now) return EventSuggestion{match.date, match.hasTime};
  }
  return std::nullopt;
}

std::string dateText(const EventSuggestion& suggestion, const Calendar& calendar) {
  if (suggestion.hasTime) return formatDateTime(suggestion.date, calendar);
  return DateFormatter(calendar, DateFormatter::Style::medium, DateFormatter::Style::none).string(suggestion.date);
}

}  // namespace quillmere
