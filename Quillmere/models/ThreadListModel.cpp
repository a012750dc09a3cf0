/*
 * Turns changes of the application model into fresh table values, and the table's reports back
 * into commands on that model. A change signal queues one redraw, which builds a value from the
 * model's current state, gives it to the table and then updates the empty flag. Commands never
 * touch the table themselves: they act on the model, whose signals bring the next value. The
 * copied thread list is shared between redraws until the model's version moves, so a change of
 * selection or pins does not copy it again.
 */
#include "models/ThreadListModel.h"

#include "models/Preferences.h"
#include "text/SearchQuery.h"

namespace quillmere {

ThreadListModel::ThreadListModel(QObject* parent) : ThreadListModel(nullptr, parent) {}

ThreadListModel::ThreadListModel(AppModel* app, QObject* parent)
    : QObject(parent), table_(new ThreadTableModel(this)) {
  // With a null app this returns at once, since app_ starts null. With a real one the table is
  // filled before the constructor returns.
  setApp(app);
}

void ThreadListModel::setApp(AppModel* app) {
  if (app == app_) return;
  // The null signal and slot act as wildcards, dropping every connection from the old model to
  // this pane. A redraw already queued still runs, and then reads the new model.
  if (app_) disconnect(app_, nullptr, this, nullptr);
  app_ = app;
  if (app_) {
    // The loop works because these signals share one member-pointer type; a signal with arguments
    // would need a connect of its own.
    for (auto signal : {&AppModel::versionChanged, &AppModel::selectedThreadIDChanged, &AppModel::selectedIDsChanged,
                        &AppModel::pinnedIDsChanged, &AppModel::accountsChanged, &AppModel::mailboxChanged,
                        &AppModel::folderChanged, &AppModel::inboxSplitChanged, &AppModel::searchTextChanged,
                        &AppModel::accountFilterChanged})
      connect(app_, signal, this, &ThreadListModel::scheduleRedraw);
    // Drawn directly, not queued, so listeners of appChanged find the new model's value already in
    // the table.
    redraw();
  }
  Q_EMIT appChanged();
}

void ThreadListModel::scheduleRedraw() {
  // Three signals in one turn queue one redraw, which reads the model when it runs and so covers
  // all three.
  if (redrawPending_) return;
  redrawPending_ = true;
  // Passing this as the context drops the queued call if the pane is destroyed first.
  QMetaObject::invokeMethod(
      this, [this] {
        // Cleared before drawing, so a change signalled during the redraw queues another one
        // instead of being lost.
        redrawPending_ = false;
        redraw();
      },
      Qt::QueuedConnection);
}

void ThreadListModel::redraw() {
  // The model may have been detached or destroyed between queueing and running.
  if (!app_) return;
  table_->update(value());
  // Compared after the table update, so a listener of isEmptyChanged sees the table in its new
  // state. The flag starts true, so a first empty list emits nothing.
  const bool empty = app_->threads().empty();
  if (empty != isEmpty_) {
    isEmpty_ = empty;
    Q_EMIT isEmptyChanged();
  }
}

// ---- The table's value ----

namespace {

// Judged on the parsed query, not the raw text: whatever parses to nothing counts as no search.
bool queryIsEmpty(const AppModel& app) { return SearchQuery::parse(app.searchText(), app.now(), app.calendar()).isEmpty(); }

}  // namespace

// Like the other switches below, this reads app_ without a check, so the caller must make sure a
// model is set; value() does so first. A search turns recipients off even in Sent.
bool ThreadListModel::showsRecipients() const {
  const Mailbox box = app_->mailbox();
  return queryIsEmpty(*app_) && (box == Mailbox::sent || box == Mailbox::drafts || box == Mailbox::waiting);
}

// The mailbox alone decides here; a search does not change the answer.
bool ThreadListModel::showsInboxAction() const {
  const Mailbox box = app_->mailbox();
  return box == Mailbox::archive || box == Mailbox::trash || box == Mailbox::junk || box == Mailbox::snoozed;
}

bool ThreadListModel::showsSections() const { return queryIsEmpty(*app_); }

// All four conditions must hold: an open folder, another split or a search each turns bundling
// off.
bool ThreadListModel::bundlesSenders() const {
  return app_->mailbox() == Mailbox::inbox && !app_->folder() && app_->inboxSplit() == InboxSplit::updates &&
         queryIsEmpty(*app_);
}

std::unordered_map<std::string, AccountBadge> ThreadListModel::accountBadges() const {
  std::unordered_map<std::string, AccountBadge> badges;
  // An empty map means no badges. Two accounts without a filter give two entries; filtering to one
  // account gives none, as every row would carry the same badge.
  if (app_->accountFilter() || app_->accounts().size() <= 1) return badges;
  for (const auto& account : app_->accounts())
    badges.emplace(account.id, AccountBadge{ThemePalette::accountColor(account.colorIndex), account.name});
  return badges;
}

ThreadTable ThreadListModel::value() {
  ThreadTable table;
  if (!app_) return table;
  // The selection, move-target and label closures capture this plain pointer and do not check it,
  // which is why the model must outlive the table.
  AppModel* app = app_;
  // A change of version is the only sign that the list differs, apart from the first call, when
  // list_ is still null.
  if (!list_ || listVersion_ != app->version()) {
    // A new vector is made rather than the old one edited, so rows that still share the old list
    // keep reading unchanged data.
    list_ = std::make_shared<const std::vector<ThreadSummary>>(app->threads());
    listVersion_ = app->version();
  }
  table.threads = list_;
  table.version = app->version();
  table.selection = {[app] { return app->selectedThreadID(); },
                     [app](std::optional<std::string> id) { app->setSelectedThreadID(id); }};
  table.multiSelection = {[app] { return app->selectedIDs(); },
                          [app](std::set<std::string> ids) { app->setSelectedIDs(std::move(ids)); }};
  table.showsRecipients = showsRecipients();
  table.showsInboxAction = showsInboxAction();
  table.showsSections = showsSections();
  table.pinnedIDs = app->pinnedIDs();
  table.isCompact = Preferences::density() == Preferences::Density::compact;
  table.bundlesSenders = bundlesSenders();
  table.accountBadges = accountBadges();
  table.moveTargets = [app](const ThreadSummary& thread) { return app->moveTargets(thread.accountID); };
  // A thread whose account is no longer known counts as not using labels.
  table.usesLabels = [app](const ThreadSummary& thread) {
    auto account = app->account(thread.accountID);
    return account && account->provider == Provider::gmail;
  };
  // The table outlives no pane: the callbacks hold the pane weakly all the same.
  QPointer<ThreadListModel> self(this);
  // Once the pane is gone, keys are reported as not handled.
  table.onKey = [self](const std::string& key) { return self && self->handleKey(key); };
  table.onAction = [self](const RowAction& action, const ThreadSummary& thread) {
    if (self) self->perform(action, thread);
  };
  // Both links are checked: the pane may be gone, or still be there without a model.
  table.onNearEnd = [self] {
    if (self && self->app_) self->app_->loadMore();
  };
  table.onArchiveBundle = [self](const std::vector<ThreadSummary>& threads) {
    if (self) self->archiveBundle(threads);
  };
  return table;
}

// ---- What the table reports ----

bool ThreadListModel::handleKey(const std::string& key) {
  // True means the key belongs to this pane, even when it had nothing to act on: "e" without an
  // open conversation moves nothing but is still consumed.
  if (!app_) return false;
  // Keys on several selected conversations belong to the bulk actions.
  if (app_->selectedIDs().size() >= 2) return false;
  const auto& open = app_->openThread();
  if (key == "j" || key == "k") {
    app_->moveSelection(key == "j" ? 1 : -1);
  } else if (key == "e") {
    if (open) app_->move(*open, FolderRole::archive, "Archived", "archivebox.fill", Tone::success);
  } else if (key == "#") {
    if (open) app_->move(*open, FolderRole::trash, "Moved to Trash", "trash.fill", Tone::danger);
  } else if (key == "s") {
    if (open) app_->toggleStar(*open);
  } else if (key == "u") {
    if (open) app_->toggleRead(*open);
  } else if (key == "r" || key == "a") {
    app_->reply(key == "a");
  } else if (key == "f") {
    app_->forward();
  } else if (key == "c") {
    app_->newMessage();
  } else if (key == "z") {
    app_->runToastAction();
  } else if (key == "/") {
    app_->requestSearchFocus();
  } else {
    return false;
  }
  return true;
}

void ThreadListModel::perform(const RowAction& action, const ThreadSummary& thread) {
  if (!app_) return;
  using Kind = RowAction::Kind;
  switch (action.kind) {
    case Kind::snooze: app_->snooze(thread, action.snoozeOption); break;
    case Kind::moveTo:
      // A move or label action that names no folder does nothing.
      if (action.folder) app_->move(thread, *action.folder);
      break;
    case Kind::label:
      if (action.folder) app_->addLabel(*action.folder, thread);
      break;
    case Kind::copyCode: app_->copyCode(action.code, thread); break;
    case Kind::archive: app_->move(thread, FolderRole::archive, "Archived", "archivebox.fill", Tone::success); break;
    case Kind::trash: app_->move(thread, FolderRole::trash, "Moved to Trash", "trash.fill", Tone::danger); break;
    case Kind::toggleUnread: app_->toggleRead(thread); break;
    case Kind::toggleStar: app_->toggleStar(thread); break;
    case Kind::togglePin: app_->togglePin(thread); break;
    case Kind::moveToInbox:
      // In Snoozed the action ends the snooze through the store; in the other mailboxes it is an
      // ordinary move to the inbox role.
      if (app_->mailbox() == Mailbox::snoozed) {
        // Waking: the live list drops it from Snoozed by itself.
        try {
          app_->store()->snooze(app_->messageRowIDs(thread), std::nullopt);
        } catch (const std::exception&) {
        }
      } else {
        app_->move(thread, FolderRole::inbox, "Moved to Inbox", "tray.fill", Tone::accent);
      }
      break;
    case Kind::junk: app_->move(thread, FolderRole::junk, "Marked as junk", "xmark.bin.fill", Tone::neutral); break;
    case Kind::newFolder:
      app_->setFolderSheet(FolderSheet{FolderSheet::Create{thread.accountID, std::nullopt, thread}});
      break;
  }
}

// Works through the model's selection: the bundle's ids replace the current selection, and the
// threads archived are those the model then reports as selected. The set collapses repeated ids.
void ThreadListModel::archiveBundle(const std::vector<ThreadSummary>& threads) {
  if (!app_) return;
  std::set<std::string> ids;
  for (const auto& thread : threads) ids.insert(thread.id());
  app_->setSelectedIDs(ids);
  // Held by value, so the moves below cannot change the list while it is walked.
  const auto selected = app_->selectedThreads();
  AppModel::UndoRecord record;
  for (const auto& thread : selected) {
    try {
      // Each thread has its own try, so one failing move does not stop the rest, and only moves
      // that succeeded enter the undo record.
      auto moved = app_->store()->move(app_->messageRowIDs(thread), FolderRole::archive);
      record.insert(record.end(), moved.begin(), moved.end());
    } catch (const std::exception&) {
    }
  }
  // Completed once for the whole bundle, with one record holding the moved entries of all its
  // threads.
  app_->completeAction(std::move(record), "Archived " + std::to_string(selected.size()) + " conversations",
                       "archivebox.fill");
}

}  // namespace quillmere
