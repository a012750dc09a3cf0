#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "store/ConversationChanges.h"
#include "store/PeopleCache.h"
#include "store/Store.h"
#include "store/UnreadConversations.h"

namespace quillmere {

// What live snapshots keep between computations (store-internal): the unread
// conversations the counts are made of, the conversations a list picks and
// their summaries, by list, and the people rule. After a commit only the
// conversations it changed are read again, so that marking, moving or
// snoozing a few messages does not read every unread row and the wide
// columns of every listed conversation again. Each value equals what the
// plain reads give in the same read. Any thread.
class Store::LiveCaches {
 public:
  // Caches whose writer connection reports its changes to them.
  static std::shared_ptr<LiveCaches> attach(sql::Database& database);

  // Store::counts, in a read that saw at least `readCommits` commits, with
  // the latest unread pick and the ids of those of them from people.
  MailboxCounts counts(sql::Connection& c, const std::optional<std::string>& accountID, Date now,
                       std::uint64_t readCommits, NewestUnread& newest, std::set<std::string>& newestFromPeople);
  // Store::summaries over `keys`.
  std::vector<ThreadSummary> summaries(sql::Connection& c, const ThreadQuery& query, Date now, const ThreadKeys& keys,
                                       std::uint64_t readCommits);
  // Store::threads.
  std::vector<ThreadSummary> threads(sql::Connection& c, const ThreadQuery& query, Date now, std::uint64_t readCommits);

  // The tables whatever is kept here was read from.
  static const std::set<std::string>& tables();

 private:
  // The moments over which kept values hold as far as time goes: no snooze
  // ends within them, so every row counts as snoozed or not alike.
  struct TimeSpan {
    std::optional<double> from, to;
    // Widens the span to `now`, true when what was kept still holds; when a
    // snooze ends in the widened span it becomes `now` alone and false.
    bool extendTo(sql::Connection& c, Date now);
  };
  struct KeptUnread {
    std::mutex lock;
    std::optional<UnreadConversations> conversations;  // protected by lock
    std::uint64_t seenCommits = 0;                     // protected by lock
    TimeSpan span;                                     // protected by lock
  };
  // The summaries of one kind of list, by conversation id; nullopt for a
  // conversation the list leaves out.
  struct KeptSummaries {
    std::map<std::string, std::optional<ThreadSummary>> byConversation;
    std::uint64_t seenCommits = 0;
    TimeSpan span;
    std::uint64_t lastUse = 0;
  };

  // The conversations a list picked, kept while no commit reorders lists.
  struct KeptPick {
    std::optional<ConversationKeys> keys;
    std::uint64_t seenCommits = 0;
    TimeSpan span;
    std::uint64_t lastUse = 0;
  };

  ConversationKeys pick(sql::Connection& c, const ThreadQuery& query, Date now, std::uint64_t readCommits);
  void readUnread(sql::Connection& c, Date now, const ThreadKeys* keys, std::uint64_t readCommits,
                  UnreadConversations& into);

  std::shared_ptr<PeopleCache> people_;
  std::shared_ptr<ConversationChanges> changes_;
  KeptUnread unread_;
  std::mutex summariesLock_;
  std::map<std::string, KeptSummaries> summaries_;  // by list kind; protected by summariesLock_
  std::uint64_t uses_ = 0;                          // protected by summariesLock_
  std::mutex picksLock_;
  std::map<std::string, KeptPick> picks_;  // by list kind and limit; protected by picksLock_
  std::uint64_t pickUses_ = 0;             // protected by picksLock_
};

}  // namespace quillmere
