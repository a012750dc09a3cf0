#pragma once

#include <set>
#include <string>
#include <vector>

#include "model/Account.h"
#include "model/ThreadSummary.h"
#include "store/MailboxCounts.h"

namespace quillmere {

// Everything the main window shows around a conversation list, computed in
// one read (Store::Snapshot). A plain value; equality over every field.
struct StoreSnapshot {
  // The list for the query, as Store::threads gives it.
  std::vector<ThreadSummary> threads;
  // Counts for the query's account filter.
  MailboxCounts counts;
  // Every account in account order.
  std::vector<Account> accounts;
  // Rows of the outbox, failed and scheduled ones included.
  int outboxCount = 0;
  // What the outbox's lists show of those rows (id, send time, error, claim),
  // so that a change keeping the count (a failure, a retry, a postponed
  // attempt) still makes a new snapshot. Compared only, never shown.
  std::string outboxState;
  // The newest unread inbox conversations of every account, newest first.
  std::vector<ThreadSummary> latestUnread;
  // The ids of those of latestUnread that come from people.
  std::set<std::string> latestUnreadPeople;
  // The pinned conversations visible in the query's list.
  std::vector<ThreadSummary> pinned;

  bool operator==(const StoreSnapshot&) const = default;
};

}  // namespace quillmere
