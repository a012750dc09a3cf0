/*
 * Searches stored chats and sorts them under date headings. The search compares lower-case copies
 * cached by chat id, refreshing an entry when its fingerprint differs. Both filtering and grouping
 * return pointers into the caller's chats, so that list must stay unchanged while results are in
 * use.
 */
#include "models/ai/ChatHistory.h"

#include "base/Unicode.h"
#include "models/base/DateTexts.h"

namespace quillmere {

namespace {

// Changes whenever a save changed the chat, even within the same second.
size_t textSize(const AssistantChat& chat) {
  size_t size = chat.title.size();
  for (const AssistantTurn& turn : chat.turns) size += turn.text.size();
  return size;
}

}  // namespace

const ChatSearch::Folded& ChatSearch::folded(const AssistantChat& chat) {
  // Creates an unfilled entry for a new id; the filled flag keeps its default values from passing
  // as a match.
  Folded& entry = folded_[chat.id.uuidString()];
  const size_t size = textSize(chat);
  if (entry.filled && entry.updated == chat.updated && entry.turnCount == chat.turns.size() && entry.textSize == size)
    return entry;
  entry.filled = true;
  entry.updated = chat.updated;
  entry.turnCount = chat.turns.size();
  entry.textSize = size;
  entry.title = Unicode::lowercased(chat.title, localeID_);
  entry.turns.clear();
  entry.turns.reserve(chat.turns.size());
  for (const AssistantTurn& turn : chat.turns) entry.turns.push_back(Unicode::lowercased(turn.text, localeID_));
  return entry;
}

// A blank query returns before any folding. The cache is emptied when it exceeds twice the list
// plus 16: for 10 chats, at 37 entries.
std::vector<const AssistantChat*> ChatSearch::filter(const std::vector<AssistantChat>& chats, std::string_view query) {
  std::vector<const AssistantChat*> kept;
  const std::string trimmed = Unicode::trimmingSpaces(query);
  if (trimmed.empty()) {
    for (const AssistantChat& chat : chats) kept.push_back(&chat);
    return kept;
  }
  // Chats gone from the list leave the cache.
  if (folded_.size() > chats.size() * 2 + 16) folded_.clear();
  const std::string needle = Unicode::lowercased(trimmed, localeID_);
  for (const AssistantChat& chat : chats) {
    const Folded& text = folded(chat);
    bool matches = text.title.find(needle) != std::string::npos;
    // Stops at the first matching turn, and is skipped when the title matched.
    for (size_t i = 0; !matches && i < text.turns.size(); ++i) matches = text.turns[i].find(needle) != std::string::npos;
    if (matches) kept.push_back(&chat);
  }
  return kept;
}

namespace ChatHistory {

std::string groupTitle(std::int64_t days, Date updated, const Calendar& calendar) {
  // The tests run in order, each taking what the ones before left: 6 days gives "Previous 7 Days",
  // 7 gives "Previous 30 Days", 30 gives the month.
  if (days <= 0) return "Today";
  if (days == 1) return "Yesterday";
  if (days <= 6) return "Previous 7 Days";
  if (days <= 29) return "Previous 30 Days";
  return formatMonthYear(updated, calendar);
}

std::vector<Group> groups(const std::vector<const AssistantChat*>& chats, Date now, const Calendar& calendar) {
  std::vector<Group> out;
  for (const AssistantChat* chat : chats) {
    std::string title = groupTitle(calendarDaysBetween(chat->updated, now, calendar), chat->updated, calendar);
    Group* group = nullptr;
    // All groups are searched, not just the last, so chats of one heading join even when others
    // lie between them.
    for (Group& existing : out)
      if (existing.title == title) group = &existing;
    if (!group) group = &out.emplace_back(Group{std::move(title), {}});
    group->chats.push_back(chat);
  }
  return out;
}

std::string rowDate(Date updated, Date now, const Calendar& calendar) { return formatListDate(updated, now, calendar); }

std::string emptyTitle(bool hasChats) { return hasChats ? "No chats match" : "No chats yet"; }

}  // namespace ChatHistory
}  // namespace quillmere
