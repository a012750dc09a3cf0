#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>

#include "model/ThreadSummary.h"
#include "models/app/ModelContext.h"
#include "models/base/StreamBridge.h"
#include "store/MailboxCounts.h"
#include "store/Store.h"

namespace quillmere {

// The conversation list as the database shows it: the query followed, its
// live observation, and what the last snapshot holds. Main thread only;
// snapshots come back through StreamBridge and stop with this object.
class ListObservation : public QObject {
  Q_OBJECT

 public:
  static constexpr int kListPage = 300;  // rows of the list per page
  // Rows of another list read first, more than a tall window shows.
  static constexpr int kFirstScreen = 60;

  // Where the rest of the model takes each snapshot in, in this order:
  // right after the conversations changed (with the list they replaced); after the counts (accounts, the
  // open conversation, outbox, folders, badge); and after the latest
  // unread mail, just before snapshotApplied.
  struct Hooks {
    std::function<void(const std::vector<ThreadSummary>& before)> threadsReplaced;
    std::function<void(const Store::Snapshot&)> countsApplied;
    std::function<void()> applied;
  };

  ListObservation(ModelContext context, Hooks hooks, QObject* parent = nullptr);

  // Cancels the observation and follows `query` instead. Another list than
  // the one followed (a search, another mailbox or filter) is read first
  // only as far as kFirstScreen rows, then, on the next turn of the event
  // loop, to the query's limit: its first screen shows a whole read sooner.
  void follow(const ThreadQuery& query);
  // Applies one live snapshot (the observation calls it; public for tests
  // and benchmarks).
  void apply(const Store::Snapshot& snapshot);

  int listLimit() const { return listLimit_; }
  void setListLimit(int limit);
  const std::vector<ThreadSummary>& threads() const { return threads_; }
  // Rises by one whenever threads changes; never falls.
  qint64 version() const { return version_; }
  const MailboxCounts& counts() const { return counts_; }
  const std::vector<ThreadSummary>& latestUnread() const { return latestUnread_; }
  const std::set<std::string>& latestUnreadPeople() const { return latestUnreadPeople_; }
  const std::set<std::string>& pinnedIDs() const { return pinnedIDs_; }
  // The last snapshot held fewer conversations than the limit.
  bool isListComplete() const { return isListComplete_; }

 Q_SIGNALS:
  void listLimitChanged();
  void threadsChanged();
  void versionChanged();
  void countsChanged();
  void latestUnreadChanged();
  void latestUnreadPeopleChanged();
  void pinnedIDsChanged();
  void isListCompleteChanged();
  // A snapshot of the current query has been applied (after every change it made).
  void snapshotApplied();

 private:
  // Follows `query`; with `thenToLimit`, a first screen that came full is
  // followed by the read to the list's limit on the next turn.
  void read(const ThreadQuery& query, bool thenToLimit);

  ModelContext context_;
  Hooks hooks_;
  std::vector<ThreadSummary> threads_;
  qint64 version_ = 0;
  MailboxCounts counts_;
  std::vector<ThreadSummary> latestUnread_;
  std::set<std::string> latestUnreadPeople_;
  std::set<std::string> pinnedIDs_;
  bool isListComplete_ = true;
  int listLimit_ = kListPage;
  StreamBridge<Store::Snapshot> observation_;
  // The query followed, and the limit of the read delivering snapshots
  // (below the list's limit while a first screen is shown).
  std::optional<ThreadQuery> followed_;
  int readLimit_ = std::numeric_limits<int>::max();
  // Counts follows: a queued read to the limit is for the follow it came from only.
  std::uint64_t follows_ = 0;
};

}  // namespace quillmere
