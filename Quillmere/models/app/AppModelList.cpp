// The live conversation list: the query built from what the user chose, the
// observation that follows it, applying each snapshot, paging, the snooze
// wake, and the values the sidebar, list header and status line read.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>

#include "models/app/AppLog.h"
#include "models/app/AppModel.h"
#include "models/app/Assign.h"
#include "models/app/Preferences.h"
#include "models/app/SpotlightIndexer.h"
#include "store/Store.h"
#include "text/SearchQuery.h"

namespace quillmere {

namespace {

constexpr int kBadgeCap = 1000;  // from here on the badge reads "999+"

// Swallows the reloads of assignments made while it lives; the caller
// reloads once afterwards.
class HeldReloads {
 public:
  explicit HeldReloads(int& holds) : holds_(holds) { ++holds_; }
  ~HeldReloads() { --holds_; }

 private:
  int& holds_;
};

}  // namespace

// ---- Inputs ----
//
// Field assigned      | when                  | effect
// mailbox             | every assignment      | subscriptions view and assistant pane close
// mailbox             | changed               | triage ends, folder and selection cleared, reload
// folder              | assigned a folder     | subscriptions view and assistant pane close
// folder              | changed               | triage ends, selection cleared, reload
// accountFilter       | changed               | selection cleared, reload
// inboxSplit          | changed               | written to the settings, selection cleared, reload
// the three filters   | changed               | reload
// searchText          | changed               | reload
// Every reload here starts again at one page.

void AppModel::setMailbox(Mailbox mailbox) {
  setShowsSubscriptions(false);
  setShowsAssistant(false);
  if (!assign(mailbox_, mailbox)) return;
  Q_EMIT mailboxChanged();
  setIsTriaging(false);
  {
    HeldReloads hold(reloadHolds_);
    setFolder(std::nullopt);
    setSelectedThreadID(std::nullopt);
  }
  reload(false);
}

void AppModel::setFolder(const std::optional<FolderRecord>& folder) {
  if (folder) {
    setShowsSubscriptions(false);
    setShowsAssistant(false);
  }
  if (!assign(folder_, folder)) return;
  Q_EMIT folderChanged();
  setIsTriaging(false);
  setSelectedThreadID(std::nullopt);
  reload(false);
}

void AppModel::setAccountFilter(const std::optional<std::string>& accountID) {
  if (!assign(accountFilter_, accountID)) return;
  Q_EMIT accountFilterChanged();
  setSelectedThreadID(std::nullopt);
  reload(false);
}

void AppModel::setInboxSplit(InboxSplit split) {
  if (!assign(inboxSplit_, split)) return;
  writeSetting("inboxSplit", std::string(rawValue(split)));
  Q_EMIT inboxSplitChanged();
  setSelectedThreadID(std::nullopt);
  reload(false);
}

void AppModel::setUnreadOnly(bool on) {
  if (!assign(unreadOnly_, on)) return;
  Q_EMIT unreadOnlyChanged();
  reload(false);
}

void AppModel::setStarredOnly(bool on) {
  if (!assign(starredOnly_, on)) return;
  Q_EMIT starredOnlyChanged();
  reload(false);
}

void AppModel::setAttachmentsOnly(bool on) {
  if (!assign(attachmentsOnly_, on)) return;
  Q_EMIT attachmentsOnlyChanged();
  reload(false);
}

void AppModel::setSearchText(std::string text) {
  if (!assign(searchText_, std::move(text))) return;
  Q_EMIT searchTextChanged();
  reload(false);
}

void AppModel::resetToInbox() {
  {
    HeldReloads hold(reloadHolds_);
    setMailbox(Mailbox::inbox);
    setAccountFilter(std::nullopt);
    setSearchText("");
    setUnreadOnly(false);
    setSelectedThreadID(std::nullopt);
  }
  reload(false);
}

// ---- The observation ----

ThreadQuery AppModel::threadQuery() const {
  ThreadQuery query;
  query.scope = folder_ ? ThreadQuery::Scope::folder(folder_->id) : scope(mailbox_);
  query.accountID = accountFilter_;
  query.unreadOnly = unreadOnly_;
  query.search = SearchQuery::parse(searchText_, now(), calendar());
  query.limit = listLimit_;
  // The split narrows only the plain inbox: a search looks at all of it.
  if (mailbox_ == Mailbox::inbox && !folder_ && query.search.isEmpty()) query.category = category(inboxSplit_);
  query.starredOnly = starredOnly_;
  query.attachmentsOnly = attachmentsOnly_;
  return query;
}

void AppModel::reload(bool keepingLimit) {
  if (reloadHolds_ > 0) return;
  observation_.cancel();
  if (!keepingLimit) {
    setListLimit(kListPage);
    setSelectedIDs({});
  }
  ThreadQuery query = threadQuery();
  auto sameList = [](ThreadQuery a, const ThreadQuery& b) {
    a.limit = b.limit;
    return a == b;
  };
  // The same list read again (a snooze ending, paging) keeps all its rows.
  const bool another = !followed_ || !sameList(*followed_, query);
  followed_ = query;
  if (another && query.limit > kFirstScreen) {
    query.limit = kFirstScreen;
    follow(query, true);
  } else {
    follow(query, false);
  }
  scheduleSnoozeWake();
}

void AppModel::follow(const ThreadQuery& query, bool thenToLimit) {
  const std::uint64_t follow = ++follows_;
  // The stream holds the store it observes; a failed read ends it, and the
  // list keeps its last state until the next reload.
  observation_.follow(this, store_->observe(query), [this, follow, limit = query.limit, thenToLimit](Store::Snapshot snapshot) {
    readLimit_ = limit;
    const bool full = static_cast<int>(snapshot.threads.size()) >= limit;
    apply(snapshot);
    if (!thenToLimit || !full) return;
    // On the next turn, after the first screen is in the table, unless
    // another follow came first.
    QMetaObject::invokeMethod(this, [this, follow] {
      if (follow == follows_ && followed_) this->follow(*followed_, false);
    }, Qt::QueuedConnection);
  });
}

void AppModel::loadMore() {
  if (isListComplete_ || static_cast<int>(threads_.size()) < listLimit_) return;
  setListLimit(listLimit_ + kListPage);
  reload(true);
}

void AppModel::reloadOutbox(bool hasItems) {
  std::vector<OutboxItem> outbox;
  if (hasItems) {
    try {
      outbox = store_->outbox();
    } catch (const std::exception& error) {
      appLog().error("Couldn't read the outbox: %s", error.what());
    }
  }
  std::vector<OutboxItem> failed, scheduled;
  for (auto& item : outbox) {
    if (!item.error.empty())
      failed.push_back(std::move(item));
    else if (item.message.scheduledFor)
      scheduled.push_back(std::move(item));
  }
  if (assign(failedSends_, std::move(failed))) Q_EMIT failedSendsChanged();
  if (assign(scheduled_, std::move(scheduled))) Q_EMIT scheduledChanged();
}

void AppModel::apply(const Store::Snapshot& snapshot) {
  // Pinned conversations first, each once, then the rest in the store's order.
  std::set<std::string> pinned;
  std::vector<ThreadSummary> list;
  list.reserve(snapshot.pinned.size() + snapshot.threads.size());
  for (const auto& thread : snapshot.pinned)
    if (pinned.insert(thread.id()).second) list.push_back(thread);
  for (const auto& thread : snapshot.threads)
    if (pinned.empty() || !pinned.count(thread.id())) list.push_back(thread);

  if (assign(pinnedIDs_, std::move(pinned))) Q_EMIT pinnedIDsChanged();
  if (assign(threads_, std::move(list))) {
    ++version_;
    Q_EMIT threadsChanged();
    Q_EMIT versionChanged();
    prepareNextThread();
  }
  if (assign(isListComplete_, static_cast<int>(snapshot.threads.size()) < std::min(listLimit_, readLimit_)))
    Q_EMIT isListCompleteChanged();
  if (assign(counts_, snapshot.counts)) Q_EMIT countsChanged();
  setAccounts(snapshot.accounts);

  if (openThread_) {
    auto newer = std::find_if(snapshot.threads.begin(), snapshot.threads.end(),
                              [&](const ThreadSummary& thread) { return thread.id() == openThread_->id(); });
    if (newer != snapshot.threads.end()) setOpenThread(*newer);
  }

  reloadOutbox(snapshot.outboxCount > 0);

  // A list of its own (a search, another mailbox) writes nothing: the
  // thousand folders of a large store are read again only after a write.
  if (userFoldersMayHaveChanged()) reloadUserFolders();

  updateDockBadge();

  if (assign(latestUnread_, snapshot.latestUnread)) Q_EMIT latestUnreadChanged();
  if (assign(latestUnreadPeople_, snapshot.latestUnreadPeople)) Q_EMIT latestUnreadPeopleChanged();

  if (!isDemo_) afterSnapshot();
  Q_EMIT snapshotApplied();
}

void AppModel::scheduleSnoozeWake() {
  snoozeTask_.reset();
  std::optional<Date> wake;
  Date now = this->now();
  try {
    wake = store_->nextSnoozeWake(now);
  } catch (const std::exception& error) {
    appLog().error("Couldn't read the next snooze wake: %s", error.what());
  }
  if (!wake) return;
  double seconds = std::max(wake->secondsSince(now) + 1, 1.0);
  auto delay = std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
  snoozeTask_ = timers_->start(delay, [this] { reload(false); });
}

void AppModel::updateDockBadge() {
  int total = totalInboxUnread();
  std::string label;
  if (total > 0 && !isDemo_ && Preferences::showDockBadge())
    label = total < kBadgeCap ? std::to_string(total) : std::to_string(kBadgeCap - 1) + "+";
  desktop_->setLauncherBadge(label.empty() ? 0 : total);
  if (assign(dockBadgeLabel_, std::move(label))) Q_EMIT dockBadgeLabelChanged();
}

// ---- Derived values ----

std::string AppModel::listTitle() const {
  auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
  if (!std::all_of(searchText_.begin(), searchText_.end(), isSpace)) return "Search";
  if (folder_) return folder_->name();
  if (accountFilter_)
    if (auto shown = account(*accountFilter_)) return std::string(title(mailbox_)) + " · " + shown->name;
  return std::string(title(mailbox_));
}

int AppModel::count(Mailbox mailbox) const {
  auto unread = [&](FolderRole role) {
    auto found = counts_.unreadByRole.find(role);
    return found == counts_.unreadByRole.end() ? 0 : found->second;
  };
  switch (mailbox) {
    case Mailbox::inbox: return unread(FolderRole::inbox);
    case Mailbox::drafts: return unread(FolderRole::drafts);
    case Mailbox::junk: return unread(FolderRole::junk);
    case Mailbox::snoozed: return counts_.snoozed;
    case Mailbox::waiting: return counts_.followUpsDue;
    case Mailbox::starred:
    case Mailbox::sent:
    case Mailbox::archive:
    case Mailbox::trash: return 0;
  }
  return 0;
}

int AppModel::countFor(const QString& mailbox) const {
  auto parsed = fromRawValue<Mailbox>(mailbox.toStdString());
  return parsed ? count(*parsed) : 0;
}

StatusLine AppModel::statusLine() const { return StatusLine::make(isDemo_, statuses_); }

std::optional<std::string> AppModel::problem(const std::string& accountID) const {
  return StatusLine::problem(statuses_, accountID);
}

int AppModel::totalInboxUnread() const {
  return std::accumulate(counts_.inboxUnreadByAccount.begin(), counts_.inboxUnreadByAccount.end(), 0,
                         [](int sum, const auto& entry) { return sum + entry.second; });
}

// ---- Private setters ----

void AppModel::setListLimit(int limit) {
  if (assign(listLimit_, limit)) Q_EMIT listLimitChanged();
}

void AppModel::afterSnapshot() {
  rules_->applyRulesToNewMail();
  followUps_->checkFollowUps(false);
  newMail_->notifyNewMail();
  spotlightIndexer_->run(store_);
}

}  // namespace quillmere
