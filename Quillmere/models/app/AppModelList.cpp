// The live conversation list: the query built from what the user chose, the
// observation that follows it, applying each snapshot, paging, the snooze
// wake, and the values the sidebar, list header and status line read.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <numeric>
#include <utility>

#include "models/base/AppLog.h"
#include "models/app/AppModel.h"
#include "models/base/Assign.h"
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
  // The store starts reading before the views follow the new text (the
  // sidebar, the list's chips), so that its read and their work overlap.
  reload(false);
  Q_EMIT searchTextChanged();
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
  query.limit = listLimit();
  // The split narrows only the plain inbox: a search looks at all of it.
  if (mailbox_ == Mailbox::inbox && !folder_ && query.search.isEmpty()) query.category = category(inboxSplit_);
  query.starredOnly = starredOnly_;
  query.attachmentsOnly = attachmentsOnly_;
  return query;
}

void AppModel::reload(bool keepingLimit) {
  if (reloadHolds_ > 0) return;
  if (!keepingLimit) {
    list_->setListLimit(kListPage);
    setSelectedIDs({});
  }
  list_->follow(threadQuery());
  scheduleSnoozeWake();
}

void AppModel::loadMore() {
  if (isListComplete() || static_cast<int>(threads().size()) < listLimit()) return;
  list_->setListLimit(listLimit() + kListPage);
  reload(true);
}

void AppModel::connectList() {
  connect(list_, &ListObservation::threadsChanged, this, &AppModel::threadsChanged);
  connect(list_, &ListObservation::versionChanged, this, &AppModel::versionChanged);
  connect(list_, &ListObservation::countsChanged, this, &AppModel::countsChanged);
  connect(list_, &ListObservation::latestUnreadChanged, this, &AppModel::latestUnreadChanged);
  connect(list_, &ListObservation::latestUnreadPeopleChanged, this, &AppModel::latestUnreadPeopleChanged);
  connect(list_, &ListObservation::pinnedIDsChanged, this, &AppModel::pinnedIDsChanged);
  connect(list_, &ListObservation::isListCompleteChanged, this, &AppModel::isListCompleteChanged);
  connect(list_, &ListObservation::snapshotApplied, this, &AppModel::snapshotApplied);
}

void AppModel::applyCounts(const Store::Snapshot& snapshot) {
  setAccounts(snapshot.accounts);

  if (openThread()) {
    auto newer = std::find_if(snapshot.threads.begin(), snapshot.threads.end(),
                              [&](const ThreadSummary& thread) { return thread.id() == openThread()->id(); });
    if (newer != snapshot.threads.end()) conversation_->setOpenThread(*newer);
  }

  sending_->reloadOutbox(snapshot.outboxCount > 0);

  // A list of its own (a search, another mailbox) writes nothing: the
  // thousand folders of a large store are read again only after a write.
  if (folders_->userFoldersMayHaveChanged()) reloadUserFolders();

  updateDockBadge();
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
    auto found = counts().unreadByRole.find(role);
    return found == counts().unreadByRole.end() ? 0 : found->second;
  };
  switch (mailbox) {
    case Mailbox::inbox: return unread(FolderRole::inbox);
    case Mailbox::drafts: return unread(FolderRole::drafts);
    case Mailbox::junk: return unread(FolderRole::junk);
    case Mailbox::snoozed: return counts().snoozed;
    case Mailbox::waiting: return counts().followUpsDue;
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

StatusLine AppModel::statusLine() const {
  std::vector<std::string> running;
  if (engine_)
    for (const auto& account : accounts_) running.push_back(account.id);
  return StatusLine::make(isDemo_, statuses_, running);
}

std::optional<std::string> AppModel::problem(const std::string& accountID) const {
  return StatusLine::problem(statuses_, accountID);
}

int AppModel::totalInboxUnread() const {
  return std::accumulate(counts().inboxUnreadByAccount.begin(), counts().inboxUnreadByAccount.end(), 0,
                         [](int sum, const auto& entry) { return sum + entry.second; });
}

// ---- Private setters ----

void AppModel::afterSnapshot() {
  rules_->applyRulesToNewMail();
  followUps_->checkFollowUps(false);
  newMail_->notifyNewMail();
  if (unseenWorkHeld_) {
    indexingDue_ = true;
  } else {
    spotlightIndexer_->run(store_);
  }
}

void AppModel::holdUnseenWork() {
  if (std::exchange(unseenWorkHeld_, true)) return;
  Q_EMIT holdsUnseenWorkChanged();
}

void AppModel::releaseUnseenWork() {
  if (!std::exchange(unseenWorkHeld_, false)) return;
  if (std::exchange(briefDue_, false)) refreshBrief();
  if (std::exchange(indexingDue_, false)) spotlightIndexer_->run(store_);
  Q_EMIT holdsUnseenWorkChanged();
}

bool AppModel::messagesIncludeDeleted() const {
  return mailbox_ == Mailbox::trash || mailbox_ == Mailbox::junk ||
         !SearchQuery::parse(searchText_, now(), calendar()).isEmpty();
}

std::optional<Account> AppModel::account(const std::string& id) const {
  auto found = std::find_if(accounts_.begin(), accounts_.end(), [&](const Account& a) { return a.id == id; });
  if (found == accounts_.end()) return std::nullopt;
  return *found;
}

std::string AppModel::userFirstName() const {
  if (accounts_.empty()) return "";
  const std::string& name = accounts_.front().displayName;
  size_t start = name.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return name.substr(start, name.find(' ', start) - start);
}

void AppModel::setAccounts(std::vector<Account> accounts) {
  if (assign(accounts_, std::move(accounts))) Q_EMIT accountsChanged();
}

}  // namespace quillmere
