/*
 * Keeps the conversation table and the texts around it in step with the application model. Most
 * model signals only queue a redraw, while an applied snapshot first records in listed_ what its
 * list was asked for and then redraws at once. A redraw builds the table's value, then the empty
 * flag and the texts, and signals only what differs. Layout, header count and empty state read
 * listed_; the tabs, chips and hints read the model as it is now.
 */
#include "models/list/ThreadListModel.h"

#include <utility>

#include "models/app/AppModel.h"
#include "models/base/DateTexts.h"
#include "models/app/Preferences.h"
#include "models/list/SearchHints.h"
#include "text/SearchQuery.h"

namespace quillmere {

namespace {

// Judged on the parsed query, not on the text: a search of three blanks counts as empty and keeps
// the sections.
bool queryIsEmpty(const AppModel& app) { return SearchQuery::parse(app.searchText(), app.now(), app.calendar()).isEmpty(); }

}  // namespace

ThreadListModel::ThreadListModel(QObject* parent) : ThreadListModel(nullptr, parent) {}

ThreadListModel::ThreadListModel(AppModel* app, QObject* parent)
    : QObject(parent),
      // The rows' dates and sections are the application model's: its clock
      // and calendar, which tests fix.
      table_(new ThreadTableModel([this] { return app_ ? app_->now() : Date::now(); },
                                  [this] { return app_ ? app_->calendar() : userCalendar(); }, this)) {
  // app_ is still null here, so a null app returns at once, with nothing connected or signalled.
  // The table's two callbacks read app_ when called and so follow a later setApp.
  setApp(app);
}

void ThreadListModel::setApp(AppModel* app) {
  // Setting the same model twice would otherwise connect every signal a second time.
  if (app == app_) return;
  if (app_) disconnect(app_, nullptr, this, nullptr);
  app_ = app;
  if (app_) {
    for (auto signal : {&AppModel::versionChanged, &AppModel::selectedThreadIDChanged, &AppModel::selectedIDsChanged,
                        &AppModel::pinnedIDsChanged, &AppModel::accountsChanged, &AppModel::mailboxChanged,
                        &AppModel::folderChanged, &AppModel::inboxSplitChanged, &AppModel::searchTextChanged,
                        &AppModel::accountFilterChanged, &AppModel::countsChanged, &AppModel::isListCompleteChanged,
                        &AppModel::statusLineChanged, &AppModel::hasFiltersChanged, &AppModel::unreadOnlyChanged})
      connect(app_, signal, this, &ThreadListModel::scheduleRedraw);
    connect(app_, &AppModel::searchFocusRequestChanged, this, &ThreadListModel::syncSearchFocus);
    // A reload always delivers a first snapshot, also one equal to the
    // list before, and none of a text replaced since. A snapshot ends what
    // one list brings, so it is drawn at once: the first list of a start
    // is then in the table before the window's first frame, not after it.
    connect(app_, &AppModel::snapshotApplied, this, [this] {
      // All three are set before the redraw: it reads listArrived_ for the empty flag and listed_
      // for the layout and texts, and the cleared flag makes a redraw already queued return
      // without work.
      listArrived_ = true;
      listed_ = listedNow();
      redrawPending_ = false;
      redraw();
    });
    // The accounts come with the first list: a model that knows them has
    // had one, before this pane was made.
    listArrived_ = !app_->accounts().empty();
    // With no snapshot seen by this pane yet, the model's present choices stand in for those of
    // its list.
    listed_ = listedNow();
    redraw();
    syncSearchFocus();
  }
  Q_EMIT appChanged();
}

// However many signals one turn of the event loop brings, one redraw follows. If a snapshot clears
// the flag and another signal sets it again, two calls are queued: the first draws and clears the
// flag, the second finds it false and returns.
void ThreadListModel::scheduleRedraw() {
  if (redrawPending_) return;
  redrawPending_ = true;
  QMetaObject::invokeMethod(
      this, [this] {
        if (!std::exchange(redrawPending_, false)) return;  // a snapshot drew it meanwhile
        redraw();
      },
      Qt::QueuedConnection);
}

void ThreadListModel::redraw() {
  if (!app_) return;
  // A pane that has never been shown still redraws, so its table is filled before it first
  // appears. Holding skips the empty flag and the texts too, so they stay in step with the rows.
  if (wasShown_ && !isShown_) {
    redrawHeld_ = true;
    return;
  }
  // The table comes first, so that whoever answers the signals below finds the new rows in it.
  table_->update(value());
  // Before the first list arrives nothing is known: no empty state.
  const bool empty = listArrived_ && app_->threads().empty();
  if (empty != isEmpty_) {
    isEmpty_ = empty;
    Q_EMIT isEmptyChanged();
  }
  // Compared as a whole, so a redraw that changes no text sends no signal. The tab rows are built
  // from texts_ and must be set after the move, but before paneChanged.
  if (Texts texts = makeTexts(); !(texts == texts_)) {
    texts_ = std::move(texts);
    splitTabRows_->setRecords(splitTabRecords());
    Q_EMIT paneChanged();
  }
}

// ---- The table's value ----

bool ThreadListModel::showsRecipients() const {
  // A search drops the recipients even in these mailboxes: "from:anna" in waiting gives false.
  const Mailbox box = listed_.mailbox;
  return listed_.queryIsEmpty && (box == Mailbox::sent || box == Mailbox::drafts || box == Mailbox::waiting);
}

bool ThreadListModel::showsInboxAction() const {
  // Unlike the other layout switches, this one ignores the query: a searched archive keeps the
  // action.
  const Mailbox box = listed_.mailbox;
  return box == Mailbox::archive || box == Mailbox::trash || box == Mailbox::junk || box == Mailbox::snoozed;
}

bool ThreadListModel::showsSections() const { return listed_.queryIsEmpty; }

// "invoice" typed in Updates ends the bundles once its list arrives; a folder opened with Updates
// still chosen has none either.
bool ThreadListModel::bundlesSenders() const {
  return listed_.mailbox == Mailbox::inbox && !listed_.hasFolder && listed_.split == InboxSplit::updates &&
         listed_.queryIsEmpty;
}

std::unordered_map<std::string, AccountBadge> ThreadListModel::accountBadges() const {
  std::unordered_map<std::string, AccountBadge> badges;
  // Badges tell accounts apart, so a list limited to one account, or a model with a single one,
  // gets an empty map.
  if (app_->accountFilter() || app_->accounts().size() <= 1) return badges;
  for (const auto& account : app_->accounts())
    badges.emplace(account.id, AccountBadge{ThemePalette::accountColor(account.colorIndex), account.name});
  return badges;
}

ThreadTable ThreadListModel::value() {
  ThreadTable table;
  if (!app_) return table;
  AppModel* app = app_;
  // The list is copied only when the version has moved. Redraws for a selection or a count hand
  // over the same shared vector.
  if (!list_ || listVersion_ != app->version()) {
    list_ = std::make_shared<const std::vector<ThreadSummary>>(app->threads());
    listVersion_ = app->version();
  }
  table.threads = list_;
  table.version = app->version();
  // The selection is passed as a getter and a setter, so the table reads and writes the model's
  // own and keeps no second copy through this value.
  table.selection = {[app] { return app->selectedThreadID(); },
                     [app](std::optional<std::string> id) { app->setSelectedThreadID(id); }};
  table.multiSelection = {[app] { return app->selectedIDs(); },
                          [app](std::set<std::string> ids) { app->setSelectedIDs(std::move(ids)); }};
  table.showsRecipients = showsRecipients();
  table.showsInboxAction = showsInboxAction();
  table.showsSections = showsSections();
  table.pinnedIDs = app->pinnedIDs();
  // Read anew at each call, so a changed setting shows with the next redraw.
  table.isCompact = Preferences::density() == Preferences::Density::compact;
  table.bundlesSenders = bundlesSenders();
  table.accountBadges = accountBadges();
  table.moveTargets = [app](const ThreadSummary& thread) { return app->moveTargets(thread.accountID); };
  table.usesLabels = [app](const ThreadSummary& thread) {
    auto account = app->account(thread.accountID);
    // An account that is gone gives no labels instead of a null access.
    return account && account->provider == Provider::gmail;
  };
  // The table outlives no pane: the callbacks hold the pane weakly all the same.
  QPointer<ThreadListModel> self(this);
  table.onKey = [self](const std::string& key) { return self && self->handleKey(key); };
  table.onAction = [self](const CommandCall& action, const ThreadSummary& thread) {
    if (self) self->perform(action, thread);
  };
  table.onNearEnd = [self] {
    // Checks both, as the application model is held weakly too.
    if (self && self->app_) self->app_->loadMore();
  };
  table.onArchiveBundle = [self](const std::vector<ThreadSummary>& threads) {
    if (self) self->archiveBundle(threads);
  };
  return table;
}

// ---- The pane's own state ----

ListPaneState ThreadListModel::paneState() const {
  ListPaneState state;
  if (!app_) return state;
  state.mailbox = app_->mailbox();
  state.hasFolder = app_->folder().has_value();
  state.split = app_->inboxSplit();
  state.searchText = app_->searchText();
  state.queryIsEmpty = queryIsEmpty(*app_);
  state.threadCount = app_->threads().size();
  state.isListComplete = app_->isListComplete();
  // Counts the mailbox chosen now; listedPaneState replaces it with the count of the listed one.
  state.mailboxCount = app_->count(app_->mailbox());
  state.counts = app_->counts();
  state.hasFilters = app_->hasFilters();
  state.unreadOnly = app_->unreadOnly();
  state.isSyncing = app_->statusLine().isBusy;
  state.userFirstName = app_->userFirstName();
  return state;
}

// Needs a set app_. The values fill Listed in the order its fields are declared; the last three
// are all bools, so a swap among them would still compile.
ThreadListModel::Listed ThreadListModel::listedNow() const {
  return {app_->mailbox(),   app_->folder().has_value(), app_->inboxSplit(),
          app_->searchText(), queryIsEmpty(*app_),        app_->hasFilters(),
          app_->unreadOnly()};
}

// Starts from the present state and overwrites the part that belongs to the listed conversations.
// The thread count, completeness, counts, syncing flag and user name stay live.
ListPaneState ThreadListModel::listedPaneState() const {
  ListPaneState state = paneState();
  state.mailbox = listed_.mailbox;
  state.hasFolder = listed_.hasFolder;
  state.split = listed_.split;
  state.searchText = listed_.searchText;
  state.queryIsEmpty = listed_.queryIsEmpty;
  state.hasFilters = listed_.hasFilters;
  state.unreadOnly = listed_.unreadOnly;
  // Counted again for the listed mailbox: after a switch from inbox to archive, the header keeps
  // the inbox's count until the archive's list arrives.
  state.mailboxCount = app_->count(listed_.mailbox);
  return state;
}

ThreadListModel::Texts ThreadListModel::makeTexts() const {
  Texts texts;
  if (!app_) return texts;
  const ListPaneState state = paneState();
  // Two states on purpose. When "from:nobody" is typed over a list with "2 unread", the chips
  // change with the next redraw, while the subtitle stays until the new list arrives and then
  // reads "No matches".
  const ListPaneState listed = listedPaneState();
  texts.subtitle = headerCounts(listed);
  texts.showsSplitTabs = quillmere::showsSplitTabs(state);
  texts.tabs = quillmere::splitTabs(state);
  // Any character, blanks included, shows the row.
  texts.showsHints = !state.searchText.empty();
  if (texts.showsHints) {
    const Calendar calendar = app_->calendar();
    const auto query = SearchQuery::parse(state.searchText, app_->now(), calendar);
    texts.chips = SearchHints::chips(query, calendar);
    texts.hints = SearchHints::hints(query);
  }
  texts.empty = quillmere::emptyState(listed);
  texts.hasFilters = state.hasFilters;
  return texts;
}

QString ThreadListModel::filterSymbol() const {
  return texts_.hasFilters ? QStringLiteral("line.3.horizontal.decrease.circle.fill")
                           : QStringLiteral("line.3.horizontal.decrease");
}

QString ThreadListModel::filterHelp() const {
  return texts_.hasFilters ? QStringLiteral("Showing some of your mail. Click to change.")
                           : QStringLiteral("Show only unread, starred or mail with attachments");
}

QString ThreadListModel::searchPrompt() { return QString::fromUtf8(SearchHints::kPrompt.data(), SearchHints::kPrompt.size()); }

QVariantList ThreadListModel::splitTabRecords() const {
  QVariantList list;
  // The keys must match the field names given to splitTabRows_ in the header, where "split"
  // identifies a row.
  for (const auto& tab : texts_.tabs)
    list.append(QVariantMap{{"split", QString::fromLatin1(rawValue(tab.split).data())},
                            {"title", QString::fromStdString(tab.title)},
                            {"count", tab.count},
                            {"isSelected", tab.isSelected},
                            {"accessibleName", QString::fromStdString(tab.accessibleName)}});
  return list;
}

QStringList ThreadListModel::chipsValue() const {
  QStringList list;
  for (const auto& chip : texts_.chips) list.append(QString::fromStdString(chip));
  return list;
}

QVariantList ThreadListModel::hintsValue() const {
  QVariantList list;
  for (const auto& hint : texts_.hints)
    list.append(QVariantMap{{"hint", QString::fromStdString(hint)},
                            {"label", QString::fromStdString(SearchHints::hintLabel(hint))},
                            {"help", QString::fromStdString(SearchHints::hintHelp(hint))}});
  return list;
}

QVariantMap ThreadListModel::emptyStateValue() const {
  // Indexed by the value of the kind's enum, so the order must follow the enum, and a new kind
  // needs its name at the same position.
  static constexpr const char* kinds[] = {"search", "filter", "firstSync", "updates", "caughtUp", "people", "mailbox"};
  const auto& empty = texts_.empty;
  return {{"kind", QString::fromLatin1(kinds[static_cast<int>(empty.kind)])},
          {"illustration", QString::fromStdString(empty.illustration)},
          {"symbol", QString::fromStdString(empty.symbol)},
          {"title", QString::fromStdString(empty.title)},
          {"detail", QString::fromStdString(empty.detail)},
          {"actionTitle", QString::fromStdString(empty.actionTitle)}};
}

// ---- Search focus ----

void ThreadListModel::setIsShown(bool shown) {
  if (shown == isShown_) return;
  // Set before the redraw below, which would otherwise be held again.
  isShown_ = shown;
  if (shown) wasShown_ = true;
  // Current before the pane's next frame.
  if (shown && std::exchange(redrawHeld_, false)) redraw();
  Q_EMIT isShownChanged();
  syncSearchFocus();
}

void ThreadListModel::syncSearchFocus() {
  // The handled count lives in the model: requests made while the pane was
  // away give one focus when it comes back, and redraws none.
  if (!app_ || !isShown_ || app_->searchFocusHandled() == app_->searchFocusRequest()) return;
  // Marked as handled before the signal, so a call back into this method finds nothing left to do.
  // With a handled count of 0 and two requests made while hidden, the count goes straight to 2 and
  // one signal is sent.
  app_->setSearchFocusHandled(app_->searchFocusRequest());
  Q_EMIT searchFocusRequested();
}

// Defined here because QPointer's conversion needs the complete AppModel, which the header only
// declares. Gives null once the application model is destroyed.
AppModel* ThreadListModel::app() const { return app_; }

}  // namespace quillmere
