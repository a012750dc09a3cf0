#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/Date.h"
#include "models/ai/AssistantChat.h"
#include "text/Calendar.h"

namespace quillmere {

// The history panel's search: which stored chats hold a text in their title
// or in any turn, compared case-insensitively under a locale (ICU's full
// lower-case mapping of both sides). The lower-case forms of the chats are
// kept between searches, so each keystroke only folds the query; a chat is
// folded again when its date, turn count or text size changed.
//
// One thread at a time.
class ChatSearch {
 public:
  explicit ChatSearch(std::string localeID) : localeID_(std::move(localeID)) {}

  // The chats, in their order, that match `query` with its spaces and tabs
  // (not line breaks) trimmed; all of them when nothing is left.
  std::vector<const AssistantChat*> filter(const std::vector<AssistantChat>& chats, std::string_view query);

 private:
  struct Folded {
    bool filled = false;
    Date updated;
    size_t turnCount = 0;
    size_t textSize = 0;
    std::string title;
    std::vector<std::string> turns;
  };
  const Folded& folded(const AssistantChat& chat);

  std::string localeID_;
  std::unordered_map<std::string, Folded> folded_;  // by chat id
};

namespace ChatHistory {

// The heading a chat updated `days` calendar days before today goes under:
// "Today" (also the future), "Yesterday", "Previous 7 Days", "Previous 30
// Days", else the wide month and year of `updated`.
std::string groupTitle(std::int64_t days, Date updated, const Calendar& calendar);

// Chats under their headings, headings in the order of their first chat.
struct Group {
  std::string title;
  std::vector<const AssistantChat*> chats;
};
std::vector<Group> groups(const std::vector<const AssistantChat*>& chats, Date now, const Calendar& calendar);

// A row's date: the time alone today and yesterday, else the list's
// compact date.
std::string rowDate(Date updated, Date now, const Calendar& calendar);

// The panel's empty state: "No chats match" while the search hides every
// stored chat, "No chats yet" when there are none.
std::string emptyTitle(bool hasChats);
inline constexpr std::string_view kEmptyDetail = "Your questions and answers will be kept here, on this computer.";

}  // namespace ChatHistory
}  // namespace quillmere
