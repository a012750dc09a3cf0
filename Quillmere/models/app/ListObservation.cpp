#include "models/app/ListObservation.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "models/base/AppLog.h"
#include "models/base/Assign.h"

namespace quillmere {

ListObservation::ListObservation(ModelContext context, Hooks hooks, QObject* parent)
    : QObject(parent), context_(std::move(context)), hooks_(std::move(hooks)) {}

void ListObservation::follow(const ThreadQuery& query) {
  observation_.cancel();
  auto sameList = [](ThreadQuery a, const ThreadQuery& b) {
    a.limit = b.limit;
    return a == b;
  };
  // The same list read again (a snooze ending, paging) keeps all its rows.
  const bool another = !followed_ || !sameList(*followed_, query);
  followed_ = query;
  if (another && query.limit > kFirstScreen) {
    ThreadQuery firstScreen = query;
    firstScreen.limit = kFirstScreen;
    read(firstScreen, true);
  } else {
    read(query, false);
  }
}

void ListObservation::read(const ThreadQuery& query, bool thenToLimit) {
  const std::uint64_t follow = ++follows_;
  // The stream holds the store it observes; a failed read ends it, is
  // logged, and the list keeps its last state until the next reload.
  observation_.follow(
      this, context_.store()->observe(query), [this, follow, limit = query.limit, thenToLimit](Store::Snapshot snapshot) {
        readLimit_ = limit;
        const bool full = static_cast<int>(snapshot.threads.size()) >= limit;
        apply(snapshot);
        if (!thenToLimit || !full) return;
        // On the next turn, after the first screen is in the table, unless
        // another follow came first.
        QMetaObject::invokeMethod(
            this,
            [this, follow] {
              if (follow == follows_ && followed_) read(*followed_, false);
            },
            Qt::QueuedConnection);
      },
      [](std::exception_ptr error) {
        if (!error) return;
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& failure) {
          appLog().error("Couldn't read the conversation list: %s", failure.what());
        } catch (...) {
          appLog().error("Couldn't read the conversation list.");
        }
      });
}

void ListObservation::apply(const Store::Snapshot& snapshot) {
  // Pinned conversations first, each once, then the rest in the store's order.
  std::set<std::string> pinned;
  std::vector<ThreadSummary> list;
  list.reserve(snapshot.pinned.size() + snapshot.threads.size());
  for (const auto& thread : snapshot.pinned)
    if (pinned.insert(thread.id()).second) list.push_back(thread);
  for (const auto& thread : snapshot.threads)
    if (pinned.empty() || !pinned.count(thread.id())) list.push_back(thread);

  if (assign(pinnedIDs_, std::move(pinned))) Q_EMIT pinnedIDsChanged();
  if (threads_ != list) {
    std::vector<ThreadSummary> before = std::exchange(threads_, std::move(list));
    ++version_;
    Q_EMIT threadsChanged();
    Q_EMIT versionChanged();
    hooks_.threadsReplaced(before);
  }
  if (assign(isListComplete_, static_cast<int>(snapshot.threads.size()) < std::min(listLimit_, readLimit_)))
    Q_EMIT isListCompleteChanged();
  if (assign(counts_, snapshot.counts)) Q_EMIT countsChanged();
  hooks_.countsApplied(snapshot);

  if (assign(latestUnread_, snapshot.latestUnread)) Q_EMIT latestUnreadChanged();
  if (assign(latestUnreadPeople_, snapshot.latestUnreadPeople)) Q_EMIT latestUnreadPeopleChanged();

  hooks_.applied();
  Q_EMIT snapshotApplied();
}

void ListObservation::setListLimit(int limit) {
  if (assign(listLimit_, limit)) Q_EMIT listLimitChanged();
}

}  // namespace quillmere
