#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/Account.h"
#include "model/Date.h"
#include "model/ThreadSummary.h"
#include "text/Calendar.h"

namespace quillmere::AssistantRules {

// An earlier turn of the chat as the e-mail list quotes it.
struct ChatLine {
  bool isUser = false;  // a question; otherwise an answer
  std::string text;
};

// The model's instructions: its role, the user's name ("the user" when
// empty), today's date in calendar's locale and zone, and the reply format.
// Pure.
std::string systemPrompt(std::string_view userName, Date now, const Calendar& calendar);

// The user text: the sources as numbered entries with their dates, flags and
// previews, up to two earlier turns of the chat, and the question. accounts
// are the application's accounts in order; dates and codes are judged at now.
// Pure.
std::string emailList(std::string_view question, const std::vector<ThreadSummary>& sources,
                      const std::set<std::string>& people, const std::vector<ChatLine>& earlierTurns,
                      const std::vector<Account>& accounts, Date now, const Calendar& calendar);

// A preview without image placeholders, link targets and web addresses, its
// white space collapsed, at most limit characters. Pure.
std::string cleanText(std::string_view text, std::size_t limit);

}  // namespace quillmere::AssistantRules
