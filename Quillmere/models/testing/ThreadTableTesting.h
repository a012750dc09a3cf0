#pragma once
// Conversations and row descriptions for the tests of the conversation table.

#include <string>
#include <vector>

#include "model/ThreadSummary.h"
#include "models/list/ThreadTable.h"
#include "text/Calendar.h"

namespace quillmere::testing {

// Thursday 28 May 2026, 20:26:40 UTC.
constexpr double kDay = 86400;
inline const Date kTableNow = Date::fromUnix(1'780'000'000);
inline Calendar tableCalendar() { return Calendar("UTC", Calendar::kMonday, "en_US"); }

// A read conversation of account "acct" from `email` (no name), `daysAgo` before kTableNow.
inline ThreadSummary conversation(const std::string& key, const std::string& email, double daysAgo) {
  ThreadSummary thread;
  thread.accountID = "acct";
  thread.threadKey = key;
  thread.subject = "Subject " + key;
  thread.snippet = "Snippet " + key;
  thread.sender = {"", email};
  thread.date = kTableNow.adding(-daysAgo * kDay);
  thread.messageCount = 1;
  thread.recipientsJSON = "[]";
  return thread;
}

// "h|<title>", "t|<id>", or "b|<key>[<thread keys>]" with "+" when
// expanded, a blank and the sender's display name.
inline std::string describe(const TableRow& row) {
  if (auto* bundle = bundleIn(row)) {
    std::string text = "b|" + bundle->key + "[";
    for (size_t i = 0; i < bundle->threads.size(); ++i) text += (i ? "," : "") + bundle->threads[i]->threadKey;
    return text + "]" + (bundle->isExpanded ? "+" : "") + " " + bundle->sender.displayName();
  }
  return rowKey(row);
}

inline std::vector<std::string> describe(const std::vector<TableRow>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(describe(row));
  return out;
}

}  // namespace quillmere::testing
