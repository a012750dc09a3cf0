#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "desktop/CalendarStore.h"
#include "desktop/Desktop.h"
#include "desktop/NotificationCenter.h"
#include "engine/AccountSession.h"
#include "engine/MailEngine.h"
#include "engine/ServerDiscovery.h"
#include "model/Account.h"
#include "model/Date.h"
#include "model/MessageDetail.h"
#include "model/ThreadSummary.h"
#include "models/app/Attachments.h"
#include "models/app/Brief.h"
#include "models/app/ComposerDraft.h"
#include "models/app/ConversationMoves.h"
#include "models/app/Drafts.h"
#include "models/app/EventSuggestion.h"
#include "models/ai/MailAI.h"
#include "models/app/SuggestedAction.h"
#include "models/base/PerTurn.h"
#include "models/app/FolderColor.h"
#include "models/app/FolderSheet.h"
#include "models/app/Folders.h"
#include "models/app/FollowUpReminders.h"
#include "models/app/InboxRules.h"
#include "models/app/AppModelOptions.h"
#include "models/app/MailingLists.h"
#include "models/app/ListObservation.h"
#include "models/app/Mailbox.h"
#include "models/app/NewInboxMail.h"
#include "models/app/NewMailNotifications.h"
#include "models/app/OpenConversation.h"
#include "models/app/Panels.h"
#include "models/app/Sending.h"
#include "models/base/SnoozeOption.h"
#include "models/base/Snippet.h"
#include "models/app/StateWait.h"
#include "models/app/StatusLine.h"
#include "models/base/StreamBridge.h"
#include "models/app/Summaries.h"
#include "models/base/TimerSource.h"
#include "models/app/Toast.h"
#include "models/app/Toasts.h"
#include "platform/Settings.h"
#include "store/FolderRecord.h"
#include "store/FollowUp.h"
#include "store/MailboxCounts.h"
#include "store/OutboxItem.h"
#include "store/Store.h"
#include "text/Calendar.h"
#include "text/MailRule.h"

namespace quillmere {

class Assistant;
class MailNotifications;
class SearchIndex;
class SpotlightIndexer;
class TextGeneration;

// The one object that holds what every view of the application shows and
// carries out the user's commands on mail. One per process, on the main
// thread; every member is main-thread only unless it says otherwise.
//
// It is the front of parts (ListObservation, OpenConversation, Toasts, Panels,
// Summaries, Drafts, Sending, Attachments, Folders, MailingLists, InboxRules,
// FollowUpReminders, NewMailNotifications, Assistant): children that own
// their state and signals and are given what they use. The model keeps the
// list's inputs, the accounts, the engine and the commands that span parts.
//
// Fields are observable one by one: each has a change signal that fires
// only when an assignment changed the value. The persisted settings
// (folderColors, undoSendDelay, loadRemoteImages, snippets) write the
// settings file on every assignment, changed or not; inboxSplit writes only
// on a change.
//
// Long-running work (the engine's status stream, the list and open
// conversation observations) runs through StreamBridge: values come back by
// queued calls that are dropped once the model is gone, and destroying the
// model waits for nothing. Timed work (toasts, the snooze wake, the delayed
// mark-read) runs on the injected TimerSource and ends with the model.
class AppModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
  Q_PROPERTY(bool isDemo READ isDemo NOTIFY isDemoChanged)
  Q_PROPERTY(bool isAddingAccount READ isAddingAccount NOTIFY isAddingAccountChanged)
  Q_PROPERTY(QString userFirstName READ userFirstNameText NOTIFY accountsChanged)
  Q_PROPERTY(double undoSendDelay READ undoSendDelay WRITE setUndoSendDelay NOTIFY undoSendDelayChanged)
  Q_PROPERTY(bool loadRemoteImages READ loadRemoteImages WRITE setLoadRemoteImages NOTIFY loadRemoteImagesChanged)
  Q_PROPERTY(qint64 version READ version NOTIFY versionChanged)
  Q_PROPERTY(bool isListComplete READ isListComplete NOTIFY isListCompleteChanged)
  Q_PROPERTY(QString searchText READ searchTextValue WRITE setSearchTextValue NOTIFY searchTextChanged)
  Q_PROPERTY(bool unreadOnly READ unreadOnly WRITE setUnreadOnly NOTIFY unreadOnlyChanged)
  Q_PROPERTY(bool starredOnly READ starredOnly WRITE setStarredOnly NOTIFY starredOnlyChanged)
  Q_PROPERTY(bool attachmentsOnly READ attachmentsOnly WRITE setAttachmentsOnly NOTIFY attachmentsOnlyChanged)
  Q_PROPERTY(bool hasFilters READ hasFilters NOTIFY hasFiltersChanged)
  Q_PROPERTY(QString listTitle READ listTitleText NOTIFY listTitleChanged)
  Q_PROPERTY(QVariantMap statusLine READ statusLineValue NOTIFY statusLineChanged)
  Q_PROPERTY(int totalInboxUnread READ totalInboxUnread NOTIFY countsChanged)
  Q_PROPERTY(QString dockBadgeLabel READ dockBadgeLabelText NOTIFY dockBadgeLabelChanged)
  Q_PROPERTY(QVariant toast READ toastValue NOTIFY toastChanged)
  Q_PROPERTY(bool toastIsProtected READ toastIsProtected NOTIFY toastIsProtectedChanged)
  Q_PROPERTY(QString greeting READ greetingText NOTIFY accountsChanged)
  Q_PROPERTY(int searchFocusRequest READ searchFocusRequest NOTIFY searchFocusRequestChanged)
  Q_PROPERTY(int summarizeRequest READ summarizeRequest NOTIFY summarizeRequestChanged)
  Q_PROPERTY(bool isSidebarVisible READ isSidebarVisible WRITE setIsSidebarVisible NOTIFY isSidebarVisibleChanged)
  Q_PROPERTY(bool isPaletteOpen READ isPaletteOpen WRITE setIsPaletteOpen NOTIFY isPaletteOpenChanged)
  Q_PROPERTY(bool showsThreadAssistant READ showsThreadAssistant WRITE setShowsThreadAssistant NOTIFY
                 showsThreadAssistantChanged)
  Q_PROPERTY(bool showsSubscriptions READ showsSubscriptions WRITE setShowsSubscriptions NOTIFY
                 showsSubscriptionsChanged)
  Q_PROPERTY(bool showsAssistant READ showsAssistant WRITE setShowsAssistant NOTIFY showsAssistantChanged)
  Q_PROPERTY(bool isTriaging READ isTriaging WRITE setIsTriaging NOTIFY isTriagingChanged)
  Q_PROPERTY(bool hasComposer READ hasComposer NOTIFY composerChanged)
  // Whether work no pixel of the first frame shows still waits for that
  // frame (holdUnseenWork); views that would draw nothing before it wait too.
  Q_PROPERTY(bool holdsUnseenWork READ holdsUnseenWork NOTIFY holdsUnseenWorkChanged)
  // The attachment file the preview window shows; empty when none.
  Q_PROPERTY(QUrl quickLookURL READ quickLookURLValue WRITE setQuickLookURLValue NOTIFY quickLookURLChanged)

 public:
  enum class Phase { onboarding, main };
  Q_ENUM(Phase)

  static constexpr int kListPage = ListObservation::kListPage;
  static constexpr int kFirstScreen = ListObservation::kFirstScreen;
  static constexpr double kDefaultUndoSendDelay = 8;
  static constexpr int kDemoMessageCount = 600;
  static constexpr int kAccountColors = 7;
  static constexpr double kNewMailWindow = quillmere::kNewMailWindow;

  using Options = AppModelOptions;
  using UndoRecord = ConversationMoves::UndoRecord;  // what a list action moved, for its Undo
  using ToastAction = Toasts::Action;
  using DeferredToast = Toasts::Deferred;

  // Reads the settings, opens the database (falling back to memory), loads
  // the assistant history and, with stored accounts, starts the engine and
  // enters the main phase. Throws only when not even an in-memory database
  // can be made.
  explicit AppModel(Options options = {}, QObject* parent = nullptr);
  ~AppModel() override;

  // ---- Mode and life cycle ----
  Phase phase() const { return phase_; }
  bool isDemo() const { return isDemo_; }
  bool isAddingAccount() const { return isAddingAccount_; }
  // When the model was made: the start of the look-back window of rules and
  // notifications on new mail.
  Date launchedAt() const { return launchedAt_; }
  Date now() const { return clock_(); }
  // The user's calendar, looked up once per turn of the event loop: finding
  // the host's time zone reads a file, and one turn may ask for every row's
  // date. Main thread; workers take `calendarSource_` as it is handed to them.
  Calendar calendar() const { return calendar_.get(); }
  Desktop& desktop() const { return *desktop_; }
  // The source of the model's timed work, for view models that time theirs alike.
  const std::shared_ptr<TimerSource>& timers() const { return timers_; }
  // Waits, without blocking, until `condition` over the model's state holds
  // or `timeout` passes; `done(held)` runs exactly once, never after the
  // model is gone (StateWait). Null when it held at once (done has run).
  QPointer<StateWait> waitUntil(std::chrono::milliseconds timeout, StateWait::Condition condition,
                                StateWait::Done done) {
    return StateWait::start(this, timeout, std::move(condition), std::move(done));
  }

  // ---- Database, engine and assistant ----
  // The database in use: on disk, or in memory (demo mode, or when the file
  // could not be opened). Replaced at most twice; never null.
  const std::shared_ptr<Store>& store() const { return store_; }
  // The running engine; null in demo mode and until an account exists.
  const std::shared_ptr<MailEngine>& engine() const { return engine_; }
  // The on-disk database when it opened at creation.
  const std::shared_ptr<Store>& persistentStore() const { return persistentStore_; }
  Assistant* assistant() const { return assistant_; }
  // The engine's last status map, by account id.
  const MailEngine::StatusMap& statuses() const { return statuses_; }

  // ---- Accounts ----
  const std::vector<Account>& accounts() const { return accounts_; }
  // The first account with the id.
  std::optional<Account> account(const std::string& id) const;
  // The first account's display name, first word; empty without one.
  std::string userFirstName() const;

  // Switches to sample mail in a fresh in-memory store; no engine.
  void startDemo();
  // Creates and starts the engine over `store` and follows its statuses.
  void startEngine(const std::shared_ptr<Store>& store);
  // Adds a verified account: leaves demo mode or the in-memory fallback for
  // the on-disk database (starting the engine), then stores the password,
  // the account and starts its session. Throws ConnectFailure::other("Quillmere
  // could not open its mail database.") without a database on disk, and the
  // engine's error unchanged. Blocks on the keyring and database. Does not
  // change the phase: the setup flow calls finishAddingAccount().
  void addAccount(const Account& account, const std::string& password);
  // Stops the account's session and deletes its data off the main thread,
  // then clears the account filter when it named the account. `done` runs
  // on the main thread afterwards, unless the model is gone by then.
  void removeAccount(const std::string& accountID, std::function<void()> done = {});
  // Saves name, display name, signature and aliases. A failure is logged
  // and shown as the failure toast; returns whether the account was saved.
  bool saveAccount(const Account& account);
  Q_INVOKABLE void startAddingAccount();
  Q_INVOKABLE void finishAddingAccount();
  // Where the setup wizard looks for an address's servers (Options).
  const ServerDiscovery::Environment& serverLookups() const { return serverLookups_; }
  // The colour index for a new account: the smallest of 0...6 not in use,
  // else the number of indices in use modulo 7.
  int nextColorIndex() const;

  // ---- What the list shows (inputs) ----
  // Assigning a different value reloads the list without keeping the limit;
  // the table of further effects is in AppModelList.cpp.
  Mailbox mailbox() const { return mailbox_; }
  const std::optional<FolderRecord>& folder() const { return folder_; }
  const std::optional<std::string>& accountFilter() const { return accountFilter_; }
  InboxSplit inboxSplit() const { return inboxSplit_; }
  bool unreadOnly() const { return unreadOnly_; }
  bool starredOnly() const { return starredOnly_; }
  bool attachmentsOnly() const { return attachmentsOnly_; }
  const std::string& searchText() const { return searchText_; }
  // Every assignment closes the subscriptions view and the assistant pane;
  // a change also ends triage, clears the folder and the selection.
  void setMailbox(Mailbox mailbox);
  // Assigning a folder closes the subscriptions view and the assistant pane;
  // a change ends triage and clears the selection.
  void setFolder(const std::optional<FolderRecord>& folder);
  // A change clears the selection.
  void setAccountFilter(const std::optional<std::string>& accountID);
  // A change is written to the settings and clears the selection.
  void setInboxSplit(InboxSplit split);
  void setUnreadOnly(bool on);
  void setStarredOnly(bool on);
  void setAttachmentsOnly(bool on);
  void setSearchText(std::string text);

  // The query the inputs describe now.
  ThreadQuery threadQuery() const;
  // Follows the current query instead (ListObservation::follow); without
  // `keepingLimit` the limit goes back to one page and the multiple
  // selection empties. Also arranges the next snooze wake.
  void reload(bool keepingLimit);
  // Pages on by 300 rows, unless the list is complete or shorter than the limit.
  Q_INVOKABLE void loadMore();
  // Applies one live snapshot (the observation calls it; public for tests
  // and benchmarks).
  void apply(const Store::Snapshot& snapshot) { list_->apply(snapshot); }
  // Reloads the list one second after the next snooze ends (at least one
  // second from now); nothing when there is none or it cannot be read.
  void scheduleSnoozeWake();
  // Sets the launcher badge from the unread inbox total.
  void updateDockBadge();
  // The inbox of every account, no search, no unread filter, nothing
  // selected; the other two filters stay.
  Q_INVOKABLE void resetToInbox();
  int listLimit() const { return list_->listLimit(); }

  // ---- What the list shows (the part ListObservation) ----
  ListObservation& listObservation() const { return *list_; }
  const std::vector<ThreadSummary>& threads() const { return list_->threads(); }
  qint64 version() const { return list_->version(); }
  const MailboxCounts& counts() const { return list_->counts(); }
  const std::vector<OutboxItem>& failedSends() const { return sending_->failedSends(); }
  const std::vector<OutboxItem>& scheduled() const { return sending_->scheduled(); }
  const std::vector<FolderRecord>& userFolders() const { return folders_->userFolders(); }
  const std::vector<ThreadSummary>& latestUnread() const { return list_->latestUnread(); }
  const std::set<std::string>& latestUnreadPeople() const { return list_->latestUnreadPeople(); }
  const std::set<std::string>& pinnedIDs() const { return list_->pinnedIDs(); }
  bool isListComplete() const { return list_->isListComplete(); }

  // ---- Derived values ----
  // "Search", the folder's name, "<Mailbox> · <account name>" or the mailbox title.
  std::string listTitle() const;
  // The sidebar badge of a mailbox; 0 means none.
  int count(Mailbox mailbox) const;
  StatusLine statusLine() const;
  // The sentence of the account's offline or authFailed status.
  std::optional<std::string> problem(const std::string& accountID) const;
  int totalInboxUnread() const;
  bool hasFilters() const { return unreadOnly_ || starredOnly_ || attachmentsOnly_; }
  // The launcher badge's text: "" for none, the total, or "999+".
  const std::string& dockBadgeLabel() const { return dockBadgeLabel_; }

  // ---- Selection and the open conversation (the part OpenConversation) ----
  OpenConversation& conversation() const { return *conversation_; }
  const std::optional<std::string>& selectedThreadID() const { return conversation_->selectedThreadID(); }
  const std::set<std::string>& selectedIDs() const { return conversation_->selectedIDs(); }
  const std::optional<ThreadSummary>& openThread() const { return conversation_->openThread(); }
  const std::vector<MessageDetail>& messages() const { return conversation_->messages(); }
  void setSelectedThreadID(const std::optional<std::string>& id) { conversation_->setSelectedThreadID(id); }
  void setSelectedIDs(std::set<std::string> ids) { conversation_->setSelectedIDs(std::move(ids)); }

  // ---- Conversation actions, selection and navigation (AppModelActions.cpp) ----
  // Every command writes the store first (the live list shows it at once),
  // then nudges the engine when there is one. A failed read counts as no
  // rows.
  //
  // The rows a command touches: those in the shown user folder; else those
  // in the role of the mailbox; else every row of the conversation.
  std::vector<std::int64_t> messageRowIDs(const ThreadSummary& thread) const;
  // The same choice, for a move that makes it in its own write.
  Store::ConversationRows commandRows(const ThreadSummary& thread) const;
  // Run before the selected conversation leaves the list: selects the next
  // one, else the previous one, else nothing.
  void selectNeighbour(const std::string& threadID);
  // The open conversation `threadID` lost its last message with no command
  // of this window (a reopened draft sent, mail moved on another device):
  // what took its place in the list opens, as after selectNeighbour; the
  // reader shows the list's empty state when nothing did.
  void openInPlaceOf(const std::string& threadID);
  // Steps the selection, stopping at either end; with nothing selected
  // (or the selection not in the list) selects the first conversation.
  Q_INVOKABLE void moveSelection(int offset);
  // The conversations of the list in selectedIDs, in list order.
  std::vector<ThreadSummary> selectedThreads() const;
  // Every move below goes through the part ConversationMoves: its toast
  // counts what moved, its Undo takes back exactly that, and a refused
  // write shows the failure toast once.
  ConversationMoves& moves() const { return *moves_; }
  // Moves the conversation's shown rows to the account's folder of the role
  // and offers the caller's toast with "Undo".
  void move(const ThreadSummary& thread, FolderRole role, const std::string& message, const std::string& symbol,
            Tone tone);
  void move(const ThreadSummary& thread, const FolderRecord& folder);
  // Move to Inbox: in Snoozed only clears the snooze (no toast, no Undo, no
  // nudge); elsewhere moves the conversation to the inbox with Undo.
  void moveToInbox(const ThreadSummary& thread);
  // The selected conversations of the folder's account; "Moved <n> to <folder>".
  void moveSelected(const FolderRecord& folder);
  // The bulk moves of the list and the reader's bulk panel: the shown rows
  // of each selected conversation go to the role's folder;
  // "<prefix><n> conversations" counts those that moved. Both empty the
  // multiple selection.
  void moveSelected(FolderRole role, const std::string& messagePrefix, const std::string& symbol);
  // The assistant's "Archive all": the inbox rows of each, one toast that
  // counts those that moved. Returns the ids of those the store refused.
  std::set<std::string> archiveAll(const std::vector<ThreadSummary>& threads);
  void toggleStar(const ThreadSummary& thread);
  void toggleRead(const ThreadSummary& thread);
  void markSelected(bool read);
  Q_INVOKABLE void toggleStarSelected();
  Q_INVOKABLE void markAllRead();
  // Local only: no nudge. A store that refuses the write gives a failure
  // toast instead of the Undo one.
  void snooze(const ThreadSummary& thread, SnoozeOption option);
  // The commands of notifications: no toast, no selection change; a refused write says so.
  void archive(const std::string& accountID, const std::string& threadKey);
  void markRead(const std::string& accountID, const std::string& threadKey);
  // Brings a conversation from elsewhere into the inbox and selects it.
  void open(const ThreadSummary& thread);
  // The inbox of every account with the conversation selected once it
  // arrives, or after five seconds whether or not it has.
  void reveal(const std::string& accountID, const std::string& threadKey);
  void showFolder(const FolderRecord& folder);
  // The account's user folders, without the one shown.
  std::vector<FolderRecord> moveTargets(const std::string& accountID) const;
  Q_INVOKABLE void selectAll();
  Q_INVOKABLE void archiveRead();

  // ---- Sign-in codes (AppModelCodes.cpp); `archive` is the registry's, run on the model while it lives ----
  using ConversationCommand = std::function<void(AppModel&, const ThreadSummary&)>;
  // Puts the code on the clipboard without its blanks and says so; unless used codes are kept (or in demo
  // mode) runs `archive` 1.4 s later, whose Undo toast then replaces the copy toast.
  void copyCode(const std::string& code, const ThreadSummary& thread, ConversationCommand archive);
  // For the reader's card, which copies by itself: `archive` 1.2 s later if the conversation is still open.
  void archiveAfterCodeCopied(const ThreadSummary& thread, ConversationCommand archive);

  // ---- Unsubscribing and the subscriptions view (the part MailingLists) ----
  MailingLists& mailingLists() const { return *mailingLists_; }
  void unsubscribe(const std::string& listUnsubscribe, const std::string& accountID, const std::string& name,
                   const std::string& email) {
    mailingLists_->unsubscribe(listUnsubscribe, accountID, name, email);
  }
  void recordUnsubscribed(const std::string& accountID, const std::string& email) {
    mailingLists_->recordUnsubscribed(accountID, email);
  }
  const std::vector<Subscription>& subscriptions() const { return mailingLists_->subscriptions(); }
  void loadSubscriptions() { mailingLists_->loadSubscriptions(); }
  void archiveSender(const Subscription& subscription) { mailingLists_->archiveSender(subscription); }
  // Leaves the subscriptions view for a search of the sender's mail.
  void showSenderMail(const Subscription& subscription);

  // ---- Suggested actions and replies from elsewhere (AppModelSuggestions.cpp) ----
  // The one-click actions for the open conversation `thread`, built afresh
  // from the current state: a reply entry, a date to add to Calendar, a
  // follow-up or Reminders entry, unsubscribing. `engines` decide whether a
  // language model can draft the reply.
  std::vector<SuggestedAction> suggestedActions(const ThreadSummary& thread,
                                                const MailAI::Engines& engines = MailAI::Engines::shared());
  // Opens the conversation, then its reply composer once its messages have
  // loaded; nothing when they have not within 5 seconds.
  void reply(const ThreadSummary& thread);
  static constexpr auto kReplyWait = std::chrono::seconds(5);

  // ---- Calendar and Reminders (AppModelCalendar.cpp) ----
  // A date named in the last message of the open conversation that is
  // still to come; absent without one.
  std::optional<EventSuggestion> eventSuggestion() const;
  // Writes a reminder or an event through the calendar store off the main
  // thread; the outcome is a toast (none once the model is gone).
  void addToReminders(const ThreadSummary& thread);
  void addToCalendar(const ThreadSummary& thread, Date date, bool hasTime);

  // ---- Folders, labels and colours (the part Folders) ----
  using FolderDone = Folders::FolderDone;
  Folders& folders() const { return *folders_; }
  const std::optional<FolderSheet>& folderSheet() const { return folders_->folderSheet(); }
  void setFolderSheet(std::optional<FolderSheet> sheet) { folders_->setFolderSheet(std::move(sheet)); }
  bool usesLabels(const std::optional<std::string>& accountID) const { return folders_->usesLabels(accountID); }
  std::optional<FolderColor> color(const FolderRecord& folder) const { return folders_->color(folder); }
  void setColor(std::optional<FolderColor> color, const FolderRecord& folder) { folders_->setColor(color, folder); }
  std::vector<FolderRecord> labelTargets(const std::string& accountID) const {
    return folders_->labelTargets(accountID);
  }
  void reloadUserFolders() { folders_->reloadUserFolders(); }
  void createFolder(const std::string& name, const std::string& accountID, const std::optional<FolderRecord>& parent,
                    std::optional<FolderColor> color, const std::optional<ThreadSummary>& then, FolderDone done,
                    QObject* caller = nullptr) {
    folders_->createFolder(name, accountID, parent, color, then, std::move(done), caller);
  }
  void renameFolder(const FolderRecord& folder, const std::string& name, FolderDone done, QObject* caller = nullptr) {
    folders_->renameFolder(folder, name, std::move(done), caller);
  }
  void deleteFolder(const FolderRecord& folder) { folders_->deleteFolder(folder); }
  void addLabel(const FolderRecord& label, const ThreadSummary& thread) { folders_->addLabel(label, thread); }
  void removeLabel(const FolderRecord& label, const ThreadSummary& thread) { folders_->removeLabel(label, thread); }

  // ---- Brief, greeting and triage (AppModelBrief.cpp) ----
  const Brief& brief() const { return brief_; }
  // Computes the brief off the main thread and assigns it on the main
  // thread when it differs; two overlapping refreshes apply in the order
  // they finish.
  Q_INVOKABLE void refreshBrief();
  // Work whose result no pixel of the window's first frame shows (the
  // brief, which fades in once computed, and the desktop search's
  // indexing) waits while held, so that a start's CPU goes to that frame
  // first; the release runs, once, what came due meanwhile. Main thread.
  void holdUnseenWork();
  void releaseUnseenWork();
  bool holdsUnseenWork() const { return unseenWorkHeld_; }
  // "Good morning", "Good afternoon" or "Good evening", then ", <first name>".
  std::string greeting() const;
  int triageStartCount() const { return triageStartCount_; }
  // Starts triage on the list: the selected conversation, else the first
  // unread one, else the first. An empty list gives a toast instead.
  Q_INVOKABLE void startTriage();
  // Counters views watch: each change asks them to act once.
  int searchFocusRequest() const { return searchFocusRequest_; }
  int summarizeRequest() const { return summarizeRequest_; }
  Q_INVOKABLE void requestSearchFocus();
  // The last request the list pane turned into focus; the setter only stores.
  int searchFocusHandled() const { return searchFocusHandled_; }
  void setSearchFocusHandled(int request) { searchFocusHandled_ = request; }
  // Asks the reader to summarise the open conversation, once the side
  // panels are out of the way.
  Q_INVOKABLE void requestSummary();
  Q_INVOKABLE void closeSidePanels();

  // ---- Conversation summaries (the part Summaries) ----
  using GeneratedSummary = Summaries::GeneratedSummary;
  using SummaryFailure = Summaries::SummaryFailure;
  TextGeneration& textGeneration() const { return *textGeneration_; }
  Summaries& summaries() const { return *summaries_; }
  const std::map<std::string, GeneratedSummary>& threadSummaries() const { return summaries_->threadSummaries(); }
  const std::optional<std::string>& summarizingThreadID() const { return summaries_->summarizingThreadID(); }
  void summarize(bool force) { summaries_->summarize(force); }

  // ---- Composer drafts (the part Drafts; QML reads hasComposer here) ----
  using ComposerSaveHandler = Drafts::SaveHandler;
  Drafts& drafts() const { return *drafts_; }
  const std::optional<ComposerDraft>& composer() const { return drafts_->composer(); }
  void setComposer(std::optional<ComposerDraft> draft) { drafts_->setComposer(std::move(draft)); }
  bool hasComposer() const { return drafts_->composer().has_value(); }
  void registerComposerSave(const UUID& owner, ComposerSaveHandler handler) {
    drafts_->registerSave(owner, std::move(handler));
  }
  void unregisterComposerSave(const UUID& owner) { drafts_->unregisterSave(owner); }
  void openComposer(ComposerDraft draft) { drafts_->openComposer(std::move(draft)); }
  Q_INVOKABLE void newMessage() { drafts_->newMessage(); }
  Q_INVOKABLE void reply(bool all) { drafts_->reply(all); }
  // A reply to the open conversation that opens with the AI writer.
  void draftReply() { drafts_->reply(false, true); }
  Q_INVOKABLE void forward() { drafts_->forward(); }
  void editDraft(const MessageDetail& message) { drafts_->editDraft(message); }
  std::optional<std::int64_t> saveDraft(const ComposerDraft& draft) { return drafts_->saveDraft(draft); }
  bool hasContent(const ComposerDraft& draft) const { return drafts_->hasContent(draft); }
  void discardDraft(const ComposerDraft& draft) { drafts_->discardDraft(draft); }
  std::string signatureBlock(const std::string& accountID) const { return drafts_->signatureBlock(accountID); }

  // ---- Sending and the outbox (the part Sending) ----
  Sending& sending() const { return *sending_; }
  void send(const ComposerDraft& draft, std::optional<Date> at = std::nullopt) { sending_->send(draft, at); }
  void retrySend(const OutboxItem& item) { sending_->retrySend(item); }
  void editOutgoing(const OutboxItem& item) { sending_->editOutgoing(item); }
  void removeOutgoing(std::int64_t id) { sending_->removeOutgoing(id); }

  // ---- Inline images and attachments (the part Attachments) ----
  using AttachmentOpenMode = Attachments::OpenMode;
  using InlineImages = Attachments::InlineImages;
  Attachments& attachments() const { return *attachments_; }
  void inlineImages(const MessageDetail& message, std::function<void(InlineImages)> done) {
    attachments_->inlineImages(message, std::move(done));
  }
  void openAttachment(const AttachmentInfo& attachment, const MessageDetail& message, AttachmentOpenMode mode) {
    attachments_->openAttachment(attachment, message, mode);
  }
  const std::optional<std::filesystem::path>& quickLookURL() const { return attachments_->quickLookURL(); }
  void setQuickLookURL(std::optional<std::filesystem::path> file) { attachments_->setQuickLookURL(std::move(file)); }
  QUrl quickLookURLValue() const;
  void setQuickLookURLValue(const QUrl& url);

  // ---- Panels (the part Panels; opening the subscriptions view loads them,
  // a change of triage reads ahead) ----
  Panels& panels() const { return *panels_; }
  bool showsSubscriptions() const { return panels_->showsSubscriptions(); }
  bool showsAssistant() const { return panels_->showsAssistant(); }
  bool isTriaging() const { return panels_->isTriaging(); }
  bool isSidebarVisible() const { return panels_->isSidebarVisible(); }
  bool isPaletteOpen() const { return panels_->isPaletteOpen(); }
  bool showsThreadAssistant() const { return panels_->showsThreadAssistant(); }
  void setShowsSubscriptions(bool shows) { panels_->setShowsSubscriptions(shows); }
  void setShowsAssistant(bool shows) { panels_->setShowsAssistant(shows); }
  void setIsTriaging(bool triaging) { panels_->setIsTriaging(triaging); }
  void setIsSidebarVisible(bool visible) { panels_->setIsSidebarVisible(visible); }
  void setIsPaletteOpen(bool open) { panels_->setIsPaletteOpen(open); }
  void setShowsThreadAssistant(bool shows) { panels_->setShowsThreadAssistant(shows); }

  // ---- Toasts and Undo (the part Toasts; QML reads toast and toastIsProtected here) ----
  Toasts& toasts() const { return *toasts_; }
  const std::optional<Toast>& toast() const { return toasts_->toast(); }
  bool toastIsProtected() const { return toasts_->isProtected(); }
  bool hasToastAction() const { return toasts_->hasAction(); }
  const std::optional<DeferredToast>& deferredToast() const { return toasts_->deferred(); }
  void showToast(const std::string& message, const std::string& symbol, Tone tone) {
    toasts_->show(message, symbol, tone);
  }
  bool write(const std::string& failure, const std::function<void()>& change) {
    return toasts_->write(failure, change);
  }
  void offerToast(Toast toast, ToastAction action = {}, double duration = Toast::kDefaultDuration) {
    toasts_->offer(std::move(toast), std::move(action), duration);
  }
  void presentToast(Toast toast, bool isProtected, ToastAction action = {},
                    double duration = Toast::kDefaultDuration) {
    toasts_->present(std::move(toast), isProtected, std::move(action), duration);
  }
  Q_INVOKABLE void dismissToast() { toasts_->dismiss(); }
  Q_INVOKABLE void runToastAction() { toasts_->runAction(); }
  // A key no item took: the toast's key runs its action (Toasts::runActionForKey).
  Q_INVOKABLE bool runToastActionForKey(const QString& text, int modifiers) {
    return toasts_->runActionForKey(text, Qt::KeyboardModifiers(modifiers));
  }

  // ---- Settings ----
  const std::map<std::string, std::string>& folderColors() const { return folders_->folderColors(); }
  void setFolderColors(std::map<std::string, std::string> colors) { folders_->setFolderColors(std::move(colors)); }
  double undoSendDelay() const { return undoSendDelay_; }
  void setUndoSendDelay(double seconds);
  bool loadRemoteImages() const { return loadRemoteImages_; }
  void setLoadRemoteImages(bool load);
  const std::vector<Snippet>& snippets() const { return snippets_; }
  void setSnippets(std::vector<Snippet> snippets);
  const std::set<std::string>& unsubscribedSenders() const { return mailingLists_->unsubscribedSenders(); }

  // Flips the stored "appearance" between light and dark, from what is
  // drawn now, and applies it.
  Q_INVOKABLE void toggleDarkMode();

  // ---- Pins ----
  // Pins an unpinned conversation, unpins a pinned one; the list shows it
  // with the next snapshot. Local only: no nudge. A write the store refuses
  // gives a failure toast instead of the confirmation.
  void togglePin(const ThreadSummary& thread);

  // ---- Follow-up reminders (the part FollowUpReminders) ----
  FollowUpReminders& followUpReminders() const { return *followUps_; }
  const std::vector<FollowUp>& followUps() const { return followUps_->followUps(); }
  void reloadFollowUps() { followUps_->reloadFollowUps(); }
  std::optional<FollowUp> followUp(const ThreadSummary& thread) const { return followUps_->followUp(thread); }
  void setFollowUp(const ThreadSummary& thread, FollowUpOption option) { followUps_->setFollowUp(thread, option); }
  void cancelFollowUp(const ThreadSummary& thread) { followUps_->cancelFollowUp(thread); }

  // ---- Inbox rules on new mail (the part InboxRules) ----
  InboxRules& inboxRules() const { return *rules_; }
  const std::vector<MailRule>& rules() const { return rules_->rules(); }
  void setRules(std::vector<MailRule> rules) { rules_->setRules(std::move(rules)); }
  void saveRules(std::vector<MailRule> rules) { rules_->saveRules(std::move(rules)); }
  void applyRulesToNewMail() { rules_->applyRulesToNewMail(); }
  int applyRulesToInbox(const std::optional<MailRule>& rule = std::nullopt) { return rules_->applyRulesToInbox(rule); }

  // ---- New-mail notifications (the part NewMailNotifications) ----
  void notifyNewMail() { newMail_->notifyNewMail(); }
  MailNotifications& notifications() const { return newMail_->notifications(); }
  const std::optional<std::int64_t>& notifyMarker() const { return newMail_->notifyMarker(); }

  // ---- System search (AppModelSearch.cpp) ----
  // Stores "indexInSpotlight"; on starts a run, off takes every item out of
  // the index and clears the database's indexed marks.
  void setIndexInSpotlight(bool on);
  SpotlightIndexer& spotlightIndexer() const { return *spotlightIndexer_; }
  // A search result the user opened: raises the window and reveals its
  // conversation; an identifier that names none is ignored.
  void openSearchResult(const std::string& identifier);

  // ---- QML forms of the values above ----
  QString userFirstNameText() const { return QString::fromStdString(userFirstName()); }
  QString greetingText() const { return QString::fromStdString(greeting()); }
  QString searchTextValue() const { return QString::fromStdString(searchText_); }
  void setSearchTextValue(const QString& text) { setSearchText(text.toStdString()); }
  QString listTitleText() const { return QString::fromStdString(listTitle()); }
  QVariantMap statusLineValue() const { return statusLine().toVariant(); }
  QString dockBadgeLabelText() const { return QString::fromStdString(dockBadgeLabel_); }
  QVariant toastValue() const { return toast() ? QVariant(toast()->toVariant()) : QVariant(); }
  // The badge of the mailbox with the raw value ("inbox", ...); 0 for others.
  Q_INVOKABLE int countFor(const QString& mailbox) const;

 Q_SIGNALS:
  void phaseChanged();
  void isDemoChanged();
  void isAddingAccountChanged();
  void storeChanged();
  void engineChanged();
  void statusesChanged();
  void accountsChanged();
  void mailboxChanged();
  void folderChanged();
  void accountFilterChanged();
  void inboxSplitChanged();
  void unreadOnlyChanged();
  void starredOnlyChanged();
  void attachmentsOnlyChanged();
  void searchTextChanged();
  void threadsChanged();
  void versionChanged();
  void countsChanged();
  void failedSendsChanged();
  void scheduledChanged();
  void userFoldersChanged();
  void latestUnreadChanged();
  void latestUnreadPeopleChanged();
  void pinnedIDsChanged();
  void isListCompleteChanged();
  // A snapshot of the current query has been applied (after every change it made).
  void snapshotApplied();
  void selectedThreadIDChanged();
  void selectedIDsChanged();
  void openThreadChanged();
  void messagesChanged();
  void showsSubscriptionsChanged();
  void showsAssistantChanged();
  void isSidebarVisibleChanged();
  void isPaletteOpenChanged();
  void showsThreadAssistantChanged();
  void isTriagingChanged();
  void toastChanged();
  void toastIsProtectedChanged();
  void folderColorsChanged();
  void folderSheetChanged();
  void briefChanged();
  void triageStartCountChanged();
  void searchFocusRequestChanged();
  void summarizeRequestChanged();
  void composerChanged();
  void undoSendDelayChanged();
  void loadRemoteImagesChanged();
  void snippetsChanged();
  void followUpsChanged();
  void quickLookURLChanged();
  void holdsUnseenWorkChanged();
  // Derived values: fired when one of the fields they read changed.
  void listTitleChanged();
  void statusLineChanged();
  void hasFiltersChanged();
  void dockBadgeLabelChanged();

 private:
  void connectList();
  void connectConversation();
  // What the rest of the model takes of each snapshot: the accounts, the
  // open conversation's row, the outbox, the folders and the badge.
  void applyCounts(const Store::Snapshot& snapshot);
  // Notes what follows the selected conversation when a snapshot drops it
  // from the list (`before` the list it replaced), for openInPlaceOf.
  void noteSelectionLeaving(const std::vector<ThreadSummary>& before);
  void readSettings();
  // Opens mail.sqlite in directory_ as persistentStore and loads the
  // assistant history beside it; false (logged) when it cannot be opened.
  bool openPersistentStore();
  // Start-up outside demo mode: the database, accounts, engine and phase.
  void openStore();
  void connectDerivedSignals();
  void connectPanels();
  // What the parts use of the model.
  ModelContext context();
  void setPhase(Phase phase);
  void setIsDemo(bool demo);
  void setTriageStartCount(int count);
  void setStore(std::shared_ptr<Store> store);
  void setStatuses(MailEngine::StatusMap statuses);
  void setAccounts(std::vector<Account> accounts);
  void rereadAccounts();
  // Writes a setting; a settings file that cannot be written is logged.
  void writeSetting(const char* key, const nlohmann::json& value);

  // The list (AppModelList.cpp).
  // Whether the open conversation takes in its messages in the trash and
  // junk: where the user looks at those, or searches.
  bool messagesIncludeDeleted() const;
  // Outside demo mode, what looks at every applied snapshot: the rules on
  // new mail, the follow-up check, notifications and search indexing, in
  // that order.
  void afterSnapshot();
  // Actions (AppModelActions.cpp).
  void nudge(const std::optional<std::string>& accountID);
  // The conversation's rows in the role, or in any folder; none on failure.
  std::vector<std::int64_t> rowsOf(const ThreadSummary& thread, std::optional<FolderRole> role) const;
  std::vector<std::int64_t> rowsOf(const std::string& accountID, const std::string& threadKey,
                                   std::optional<FolderRole> role) const;
  // The selected conversations' rows to move (those of the account only,
  // when given); empties the multiple selection.
  std::vector<Store::MoveGroup> selectedGroups(const std::optional<std::string>& accountID);
  using FlagWrite = void (Store::*)(bool, const std::vector<std::int64_t>&);
  // Writes the flag on every row of the conversation, or on its newest
  // shown row only; a failure shows `failure`, and the nudge follows.
  void writeFlag(const ThreadSummary& thread, bool allRows, bool value, FlagWrite flag, const std::string& failure);

  Clock clock_;
  std::function<Calendar()> calendarSource_;
  mutable PerTurn<Calendar> calendar_{this, [this] { return calendarSource_(); }};
  SessionTiming engineTiming_;
  std::shared_ptr<TimerSource> timers_;
  std::shared_ptr<Desktop> desktop_;
  Settings settings_;
  std::filesystem::path directory_;
  bool databaseTried_ = false;

  Phase phase_ = Phase::onboarding;
  bool isDemo_ = false;
  bool isAddingAccount_ = false;
  Date launchedAt_;

  std::shared_ptr<Store> store_;
  std::shared_ptr<Store> persistentStore_;
  std::shared_ptr<MailEngine> engine_;
  Assistant* assistant_;  // owned as a child
  MailEngine::StatusMap statuses_;
  StreamBridge<MailEngine::StatusMap> statusTask_;
  StreamBridge<std::string> noticeTask_;

  std::vector<Account> accounts_;

  // Inputs of the list.
  Mailbox mailbox_ = Mailbox::inbox;
  std::optional<FolderRecord> folder_;
  std::optional<std::string> accountFilter_;
  // The selected conversation the last snapshot dropped, with the listed
  // conversation that took its place (none at all: nothing did).
  std::optional<std::pair<std::string, std::optional<std::string>>> leftSelection_;
  InboxSplit inboxSplit_ = InboxSplit::people;
  bool unreadOnly_ = false;
  bool starredOnly_ = false;
  bool attachmentsOnly_ = false;
  std::string searchText_;

  // Outputs of the list and its control.
  ListObservation* list_;  // owned as a child
  std::string dockBadgeLabel_;
  int reloadHolds_ = 0;  // while above 0, reloads are left to the holder
  std::unique_ptr<TimerSource::Handle> snoozeTask_;

  OpenConversation* conversation_;  // owned as a child
  Panels* panels_;                  // owned as a child
  Toasts* toasts_;                  // owned as a child
  ConversationMoves* moves_;        // owned as a child
  Folders* folders_;                // owned as a child

  Brief brief_;
  bool unseenWorkHeld_ = false;
  bool briefDue_ = false;     // asked for while held
  bool indexingDue_ = false;  // a snapshot came while held
  int triageStartCount_ = 0;
  std::uint64_t triageStarts_ = 0;  // a count for an earlier start is dropped
  int searchFocusRequest_ = 0;
  int searchFocusHandled_ = 0;
  int summarizeRequest_ = 0;
  std::unique_ptr<TimerSource::Handle> summaryDelay_;
  std::shared_ptr<TextGeneration> textGeneration_;
  Summaries* summaries_;  // owned as a child
  // Pending archives of copied codes' mail; each runs once.
  std::vector<std::unique_ptr<TimerSource::Handle>> codeArchives_;

  Drafts* drafts_ = nullptr;  // owned as a child
  Sending* sending_;  // owned as a child
  double undoSendDelay_ = kDefaultUndoSendDelay;
  bool loadRemoteImages_ = true;
  std::vector<Snippet> snippets_;
  MailingLists* mailingLists_;  // owned as a child
  std::shared_ptr<CalendarStore> calendarStore_;
  ServerDiscovery::Environment serverLookups_;
  Attachments* attachments_;  // owned as a child
  InboxRules* rules_;              // owned as a child
  FollowUpReminders* followUps_;  // owned as a child
  std::unique_ptr<NewMailNotifications> newMail_;
  SpotlightIndexer* spotlightIndexer_;  // owned as a child
  std::function<void(const std::optional<std::string>&)> nudged_;
};

}  // namespace quillmere
