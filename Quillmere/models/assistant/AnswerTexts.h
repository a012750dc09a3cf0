#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/Address.h"
#include "model/Date.h"
#include "models/ai/AssistantChat.h"
#include "text/AssistantAnswer.h"
#include "text/Calendar.h"

namespace quillmere::AnswerTexts {

// What the assistant's answer views show, decided from the parsed answer.
// Pure; any thread (the date texts keep per-thread formatters).

using Item = AssistantAnswer::Item;

// The sender as cards and rows name it: the name, else the address.
std::string displayName(const Address& sender);
// A subject as shown: "(no subject)" when empty.
std::string subjectText(const std::string& subject);

// The short date of cards and update rows: the time alone today and
// yesterday, else the list rows' date.
std::string itemDateText(Date date, Date now, const Calendar& calendar);

// The span of the items' dates: "Today" when all fall on today, one day
// and month when all fall on another day, else the earliest and the latest
// joined by " \u2013 "; never a year. Absent without items.
std::optional<std::string> dateSpan(const std::vector<Item>& items, Date now, const Calendar& calendar);

// One count chip: `mark` is "danger", "success" or "tertiary" (a dot of
// that colour) or "calendar" (the symbol).
struct Chip {
  std::string mark;
  std::string text;
  bool operator==(const Chip&) const = default;
};
// The chips of an answer with two items or more (none otherwise): the
// three counts that are not zero, with no singular form, then the date span.
std::vector<Chip> statChips(const AssistantAnswer& answer, Date now, const Calendar& calendar);

// Which parts of an answer are shown for its turn.
struct Elements {
  bool workingLine = false;
  bool summary = false;
  bool error = false;
  bool chips = false;
  bool needsYou = false;
  bool worthReading = false;
  bool updates = false;
  bool followUps = false;
  bool operator==(const Elements&) const = default;
};
Elements elements(const AssistantTurn& turn, const AssistantAnswer& answer, bool isLatest);

// How a tag is drawn: its colour ("danger", "accent", "success",
// "tertiary"), its symbol and the opacity of a card's stripe.
struct TagLook {
  std::string color;
  std::string symbol;
  double stripeOpacity = 0;
};
TagLook tagLook(AssistantAnswer::Tag tag);

// The card's spoken label: tag title, ": ", the subject as stored, " from ",
// the sender, ". ", the note.
std::string cardAccessibleLabel(const Item& item);

// The updates group: its title ("3 updates & newsletters"), the names line
// (distinct display names in order, the first three, then " and N more"),
// the items not archived yet in order, the footer's status and the
// "Archive all N" button.
std::string updatesTitle(size_t count);
std::string senderNames(const std::vector<Item>& items);
std::vector<Item> pending(const std::vector<Item>& items, const std::set<std::string>& archived);
std::string updatesStatus(bool hasPending);
std::string archiveAllTitle(size_t pending);

// The follow-up chips under the latest answer: reply to the first need-you
// item tagged reply, a newsletter digest for three updates or more, then
// either "Who hasn't replied to me?" (something needs the user) or
// "Anything urgent?". A chip asks `question`, or replies to `replyTo`.
struct FollowUp {
  std::string id;  // "reply", "digest", "waiting", "urgent"
  std::string symbol;
  std::string text;
  std::string question;  // empty for the reply chip
  std::optional<ThreadSummary> replyTo;
  bool operator==(const FollowUp&) const = default;
};
std::vector<FollowUp> followUps(const AssistantAnswer& answer);
// The first word of the sender's name (else address), or "them".
std::string replyName(const Address& sender);

}  // namespace quillmere::AnswerTexts
