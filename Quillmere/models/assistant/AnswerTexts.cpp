/*
 * Turns a parsed answer into the words, chips and flags its views draw, without keeping any state
 * of its own. The date functions work in the calendar they are given and take the present as an
 * argument, so the same input gives the same text. statChips() builds on dateSpan(), followUps()
 * on replyName(), and the card label and names line on displayName(). elements() decides from the
 * turn and the answer which parts appear, and has to agree with the functions that fill those
 * parts.
 */
#include "models/assistant/AnswerTexts.h"

#include <algorithm>
#include <unordered_set>

#include "models/base/DateTexts.h"

namespace quillmere::AnswerTexts {

std::string displayName(const Address& sender) { return sender.name.empty() ? sender.email : sender.name; }

std::string subjectText(const std::string& subject) { return subject.empty() ? "(no subject)" : subject; }

std::string itemDateText(Date date, Date now, const Calendar& calendar) { return formatListDate(date, now, calendar); }

std::optional<std::string> dateSpan(const std::vector<Item>& items, Date now, const Calendar& calendar) {
  if (items.empty()) return std::nullopt;
  // The items need not be in date order. The empty case has returned above, since both iterators
  // would then be the end and could not be read; with one item, both point to it.
  auto [earliest, latest] = std::minmax_element(items.begin(), items.end(),
                                                [](const Item& a, const Item& b) { return a.thread.date < b.thread.date; });
  const Date first = earliest->thread.date, last = latest->thread.date;
  const Date day = calendar.startOfDay(first);
  // Equal days for the earliest and the latest put all the dates between them on that day too, so
  // no other item needs a look.
  if (day == calendar.startOfDay(last)) {
    if (day == calendar.startOfDay(now)) return "Today";
    return formatDayMonth(first, calendar);
  }
  return formatDayMonth(first, calendar) + " \u2013 " + formatDayMonth(last, calendar);
}

std::vector<Chip> statChips(const AssistantAnswer& answer, Date now, const Calendar& calendar) {
  std::vector<Chip> chips;
  if (answer.items.size() < 2) return chips;
  const size_t needs = answer.needsYou().size(), worth = answer.worthReading().size(), updates = answer.updates().size();
  if (needs > 0) chips.push_back({"danger", std::to_string(needs) + " need you"});
  if (worth > 0) chips.push_back({"success", std::to_string(worth) + " worth a look"});
  if (updates > 0) chips.push_back({"tertiary", std::to_string(updates) + " updates"});
  // With two items or more there is always a span, so this chip closes the list.
  if (auto span = dateSpan(answer.items, now, calendar)) chips.push_back({"calendar", *span});
  return chips;
}

Elements elements(const AssistantTurn& turn, const AssistantAnswer& answer, bool isLatest) {
  Elements shown;
  // Both are needed: a turn that ended without text shows no working line, and one that has begun
  // to write has already lost it.
  shown.workingLine = turn.text.empty() && turn.isWorking;
  shown.summary = !answer.summary.empty();
  shown.error = turn.error.has_value();
  // The same limit as in statChips(); if one changes without the other, the chips' place is shown
  // empty or the chips are not shown.
  shown.chips = answer.items.size() >= 2;
  for (const auto& item : answer.items) {
    switch (item.tag) {
      case AssistantAnswer::Tag::urgent:
      case AssistantAnswer::Tag::reply: shown.needsYou = true; break;
      case AssistantAnswer::Tag::read: shown.worthReading = true; break;
      case AssistantAnswer::Tag::fyi:
      case AssistantAnswer::Tag::promo: shown.updates = true; break;
    }
  }
  shown.followUps = isLatest && !answer.items.empty() && !turn.isWorking;
  return shown;
}

TagLook tagLook(AssistantAnswer::Tag tag) {
  switch (tag) {
    case AssistantAnswer::Tag::urgent: return {"danger", "exclamationmark.circle.fill", 0.85};
    case AssistantAnswer::Tag::reply: return {"accent", "arrowshape.turn.up.left.fill", 0.85};
    case AssistantAnswer::Tag::read: return {"success", "book.closed.fill", 0.85};
    case AssistantAnswer::Tag::fyi: return {"tertiary", "info.circle.fill", 0.3};
    case AssistantAnswer::Tag::promo: return {"tertiary", "newspaper.fill", 0.3};
  }
  // Reached only by a value that is none of the tags above, which is drawn like fyi.
  return {"tertiary", "info.circle.fill", 0.3};
}

std::string cardAccessibleLabel(const Item& item) {
  return std::string(title(item.tag)) + ": " + item.thread.subject + " from " + displayName(item.thread.sender) + ". " +
         item.note;
}

std::string updatesTitle(size_t count) { return std::to_string(count) + " updates & newsletters"; }

std::string senderNames(const std::vector<Item>& items) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const auto& item : items) {
    std::string name = displayName(item.thread.sender);
    // insert() copies the name into the set, so the move afterwards leaves the set's copy whole.
    // Names keep the order of their first appearance.
    if (seen.insert(name).second) names.push_back(std::move(name));
  }
  std::string line;
  for (size_t i = 0; i < names.size() && i < 3; ++i) {
    if (i > 0) line += ", ";
    line += names[i];
  }
  // Counts distinct names, not items: five names give the first three " and 2 more".
  if (names.size() >= 4) line += " and " + std::to_string(names.size() - 3) + " more";
  return line;
}

std::vector<Item> pending(const std::vector<Item>& items, const std::set<std::string>& archived) {
  std::vector<Item> left;
  for (const auto& item : items)
    if (!archived.contains(item.id())) left.push_back(item);
  return left;
}

std::string updatesStatus(bool hasPending) { return hasPending ? "Nothing here needs you." : "All archived"; }

std::string archiveAllTitle(size_t pending) { return "Archive all " + std::to_string(pending); }

std::string replyName(const Address& sender) {
  const std::string& text = sender.name.empty() ? sender.email : sender.name;
  // A name made only of spaces is not empty, so it is chosen over the address and ends as "them".
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "them";
  // For "  Ada Byron", start is 2 and the next space is at 5, so three characters are taken.
  // Without a later space the count runs past the end, and substr() stops at the end of the text.
  return text.substr(start, text.find(' ', start) - start);
}

std::vector<FollowUp> followUps(const AssistantAnswer& answer) {
  std::vector<FollowUp> chips;
  // Kept in a local because the iterator below points into it until the reply chip is built.
  const auto needsYou = answer.needsYou();
  auto reply = std::find_if(needsYou.begin(), needsYou.end(),
                            [](const Item& item) { return item.tag == AssistantAnswer::Tag::reply; });
  if (reply != needsYou.end()) {
    chips.push_back({"reply", "arrowshape.turn.up.left", "Reply to " + replyName(reply->thread.sender), "", reply->thread});
  }
  if (answer.updates().size() >= 3) {
    chips.push_back({"digest", "newspaper", "Summarize the newsletters", "Give me a digest of the newsletters and updates", {}});
  }
  // One of these two is always added, so the result holds one to three chips and is never empty.
  if (!needsYou.empty()) {
    chips.push_back({"waiting", "hourglass", "Who hasn't replied to me?", "Who hasn't replied to me?", {}});
  } else {
    chips.push_back({"urgent", "exclamationmark.circle", "Anything urgent?", "Is anything urgent or waiting for my reply?", {}});
  }
  return chips;
}

}  // namespace quillmere::AnswerTexts
