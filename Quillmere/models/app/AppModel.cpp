/*
 * Builds the application's model from its parts and takes it between setup without an account,
 * sample mail in memory, and real mail on disk with a running engine. The constructor creates the
 * parts in the order their references need, forwards their signals as the model's own and then
 * chooses a store. openStore, startDemo and addAccount make the later switches by replacing the
 * store, the engine and the demo flag. Parts are given functions that look these up, so a switch
 * does not leave them with an old store or engine.
 */
#include "models/app/AppModel.h"

#include <algorithm>

#include "engine/ConnectFailure.h"
#include "models/ai/TextGeneration.h"
#include "models/app/Assistant.h"
#include "models/base/AppLog.h"
#include "models/base/Assign.h"
#include "models/base/Background.h"
#include "models/app/MailNotifications.h"
#include "models/app/Preferences.h"
#include "models/app/SpotlightIndexer.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "store/DemoData.h"
#include "store/Store.h"

namespace quillmere {

namespace {

constexpr const char* kDatabaseFileName = "mail.sqlite";
constexpr const char* kCannotOpenDatabase = "Quillmere could not open its mail database.";

}  // namespace

// Members are initialised in the order the class declares them, not in the order of this list.
// That order matters: launchedAt_ calls clock_, toasts_ takes timers_, and moves_ takes both
// context() and *toasts_. Moving one of these declarations in the class can make another read a
// member that does not exist yet.
AppModel::AppModel(Options options, QObject* parent)
    : QObject(parent),
      clock_(std::move(options.clock)),
      calendarSource_(std::move(options.calendar)),
      engineTiming_(std::move(options.engineTiming)),
      timers_(options.timers ? std::move(options.timers) : TimerSource::qt()),
      desktop_(options.desktop ? std::move(options.desktop) : Desktop::none()),
      settings_(Paths::settingsFile()),
      launchedAt_(clock_()),
      assistant_(new Assistant(this)),
      panels_(new Panels(this)),
      toasts_(new Toasts(timers_, this)),
      moves_(new ConversationMoves(context(), *toasts_, this)) {
  connect(toasts_, &Toasts::toastChanged, this, &AppModel::toastChanged);
  connect(toasts_, &Toasts::toastIsProtectedChanged, this, &AppModel::toastIsProtectedChanged);
  connectPanels();
  // The first callback uses conversation_, which is created only after the list, so no snapshot
  // may be applied before then. The list is first followed from openStore() or startDemo(), near
  // the end of this constructor.
  list_ = new ListObservation(context(),
                              {[this](const std::vector<ThreadSummary>& before) {
                                 noteSelectionLeaving(before);
                                 conversation_->prepareNextThread();
                               },
                               [this](const Store::Snapshot& snapshot) { applyCounts(snapshot); },
                               [this] {
                                 // Sample mail stops here: it is shown and counted, but starts no
                                 // rules, follow-up checks, notifications or search indexing.
                                 if (!isDemo_) afterSnapshot();
                               }},
                              this);
  connectList();
  conversation_ = new OpenConversation(
      context(), timers_,
      {[this]() -> const std::vector<ThreadSummary>& { return threads(); }, [this] { return isTriaging(); },
       [this] { return messagesIncludeDeleted(); }, [this] { return engine_; }},
      this);
  connectConversation();
  assistant_->setClock(clock_);
  assistant_->setCalendar(calendarSource_);
  // The assistant and the summaries share this one generator; the default is made only if the
  // options bring none.
  textGeneration_ = options.textGeneration ? std::move(options.textGeneration) : std::make_shared<MailAIGeneration>();
  assistant_->setTextGeneration(textGeneration_);
  summaries_ = new Summaries(
      {[this] { return openThread() ? std::optional(openThread()->id()) : std::nullopt; },
       [this]() -> const std::vector<MessageDetail>& { return messages(); }},
      textGeneration_, timers_, calendarSource_, this);
  // Its buttons are the command registry's, handed in by whoever makes the
  // model (NotificationCommands::attach).
  auto notifications = std::make_shared<MailNotifications>(std::move(options.notifications));
  notifications->setUp();
  newMail_ = std::make_unique<NewMailNotifications>(
      context(), launchedAt_,
      [this](const std::string& accountID) {
        auto found = account(accountID);
        return found ? std::optional(found->name) : std::nullopt;
      },
      notifications);
  folders_ = new Folders(
      context(), *toasts_,
      {[this]() -> const std::vector<Account>& { return accounts_; },
       [this](const std::string& accountID) { return account(accountID); },
       [this]() -> const std::optional<FolderRecord>& { return folder_; },
       [this](const std::optional<FolderRecord>& folder) { setFolder(folder); },
       [this](const ThreadSummary& thread) { return messageRowIDs(thread); },
       [this](const std::string& threadID) { selectNeighbour(threadID); },
       [this](const ThreadSummary& thread, const FolderRecord& folder) { move(thread, folder); },
       [this] { return engine_; }},
      settings_, this);
  connect(folders_, &Folders::folderSheetChanged, this, &AppModel::folderSheetChanged);
  connect(folders_, &Folders::folderColorsChanged, this, &AppModel::folderColorsChanged);
  connect(folders_, &Folders::userFoldersChanged, this, &AppModel::userFoldersChanged);
  // Reads the folders through folders_, so that part has to be created first.
  rules_ = new InboxRules(
      context(), *toasts_, [this]() -> const std::vector<FolderRecord>& { return folders_->userFolders(); },
      launchedAt_, this);
  // The last use of the local pointer, hence the move. newMail_ was handed the same notifications
  // above, so creating it after this line would give it a null pointer.
  followUps_ = new FollowUpReminders(
      context(), *toasts_, std::move(notifications), [this]() -> const std::vector<MessageDetail>& { return messages(); },
      this);
  connect(followUps_, &FollowUpReminders::followUpsChanged, this, &AppModel::followUpsChanged);
  // The engine is looked up by a function because it comes and goes: startEngine() sets it,
  // possibly long after this constructor, and startDemo() drops it.
  attachments_ = new Attachments([this] { return isDemo_ ? nullptr : engine_; }, *toasts_, desktop_, this);
  connect(attachments_, &Attachments::quickLookURLChanged, this, &AppModel::quickLookURLChanged);
  drafts_ = new Drafts(context(), *toasts_,
                       {[this]() -> const std::vector<Account>& { return accounts_; },
                        [this](const std::string& accountID) { return account(accountID); },
                        [this] { return accountFilter_; },
                        [this]() -> const std::optional<ThreadSummary>& { return openThread(); },
                        [this]() -> const std::vector<MessageDetail>& { return messages(); },
                        [this] { return !isDemo_ && engine_; }},
                       this);
  connect(drafts_, &Drafts::composerChanged, this, &AppModel::composerChanged);
  // The composer shows in the reader's place: a new message or reply made
  // while the assistant or the subscriptions pane holds it would open unseen.
  connect(drafts_, &Drafts::composerOpened, this, &AppModel::closeSidePanels);
  // Takes *drafts_ and *followUps_ by dereferencing them, so both parts must exist by now.
  sending_ = new Sending(context(), *toasts_, *drafts_, *followUps_,
                         {[this](const std::string& accountID) { return account(accountID); },
                          [this] { return isDemo_ ? nullptr : engine_; }, [this] { return undoSendDelay_; }},
                         this);
  connect(sending_, &Sending::failedSendsChanged, this, &AppModel::failedSendsChanged);
  connect(sending_, &Sending::scheduledChanged, this, &AppModel::scheduledChanged);
  mailingLists_ = new MailingLists(
      context(), *toasts_, desktop_, [this] { return isDemo_ ? nullptr : engine_; },
      *moves_, settings_, this);
  nudged_ = std::move(options.nudged);
  spotlightIndexer_ = new SpotlightIndexer(std::move(options.searchIndex), clock_, this);
  calendarStore_ = options.calendarStore ? std::move(options.calendarStore) : CalendarStore::none();
  serverLookups_ = std::move(options.serverLookups);
  readSettings();
  connectDerivedSignals();

  // One-time default for remote images: a first start turns them on, but a
  // value stored by the user is never overwritten.
  if (!Preferences::storedBoolean(settings_, "imagesDefaultMigrated").value_or(false)) {
    if (!Preferences::storedBoolean(settings_, "loadRemoteImages")) {
      writeSetting("loadRemoteImages", true);
      loadRemoteImages_ = true;
    }
    writeSetting("imagesDefaultMigrated", true);
  }

  directory_ = options.directory.value_or(Paths::applicationSupport());
  if (!options.demo) openStore();
  // Reached without a store in demo mode and after a failed open. The in-memory one keeps store_
  // non-null for the code that dereferences it unchecked, and remains in use if startDemo() cannot
  // make its own.
  if (!store_) {
    try {
      store_ = std::make_shared<Store>(std::nullopt);
    } catch (const std::exception& error) {
      // No further fallback: without even SQLite in memory nothing can work.
      appLog().error("Quillmere: couldn't create the in-memory database: %s", error.what());
      throw;
    }
  }
  // openStore() may already have set the store, before this connection existed, so the first round
  // is called by hand. The connection has to precede startDemo(), whose setStore() then reaches
  // the folders through the signal.
  folders_->followUserFolders();
  connect(this, &AppModel::storeChanged, folders_, &Folders::followUserFolders);
  if (options.demo) startDemo();
}

// The parts are QObject children, deleted by the base class after this class's own members are
// gone. A part's destructor must therefore not call the functions it was given, as they read those
// members.
AppModel::~AppModel() = default;

void AppModel::connectPanels() {
  connect(panels_, &Panels::showsSubscriptionsChanged, this, &AppModel::showsSubscriptionsChanged);
  connect(panels_, &Panels::showsAssistantChanged, this, &AppModel::showsAssistantChanged);
  connect(panels_, &Panels::isTriagingChanged, this, &AppModel::isTriagingChanged);
  connect(panels_, &Panels::isSidebarVisibleChanged, this, &AppModel::isSidebarVisibleChanged);
  connect(panels_, &Panels::isPaletteOpenChanged, this, &AppModel::isPaletteOpenChanged);
  connect(panels_, &Panels::showsThreadAssistantChanged, this, &AppModel::showsThreadAssistantChanged);
  connect(panels_, &Panels::showsSubscriptionsChanged, this, [this] {
    if (panels_->showsSubscriptions()) loadSubscriptions();
  });
  // Connected before conversation_ is created; the lambda reads the pointer only when the signal
  // arrives.
  connect(panels_, &Panels::isTriagingChanged, this, [this] { conversation_->prepareNextThread(); });
}

// Store, nudge and settings writer are passed as functions, so a part that asks again after
// setStore() gets the new store. clock_ and calendarSource_ are read during this call, which first
// happens in the constructor's initialiser list, so both must be initialised by then.
ModelContext AppModel::context() {
  return {[this] { return store_; }, [this](const std::optional<std::string>& accountID) { nudge(accountID); },
          [this](const char* key, const nlohmann::json& value) { writeSetting(key, value); }, clock_, calendarSource_};
}

void AppModel::connectConversation() {
  connect(conversation_, &OpenConversation::selectedThreadIDChanged, this, &AppModel::selectedThreadIDChanged);
  connect(conversation_, &OpenConversation::selectedIDsChanged, this, &AppModel::selectedIDsChanged);
  connect(conversation_, &OpenConversation::openThreadChanged, this, [this] {
    // A reply left behind closes before anyone sees it without its conversation.
    if (drafts_) drafts_->followOpenThread();
    Q_EMIT openThreadChanged();
  });
  connect(conversation_, &OpenConversation::messagesChanged, this, &AppModel::messagesChanged);
  connect(conversation_, &OpenConversation::conversationLeft, this, &AppModel::openInPlaceOf);
}

// Derived values have no field to compare, so they are announced whenever an input changes, even
// if the result comes out the same. accountsChanged feeds both the title and the status line. When
// one of these values starts to read another field, that field's signal belongs in its list here,
// or views keep showing the old value.
void AppModel::connectDerivedSignals() {
  for (auto input : {&AppModel::searchTextChanged, &AppModel::folderChanged, &AppModel::accountFilterChanged,
                     &AppModel::accountsChanged, &AppModel::mailboxChanged})
    connect(this, input, this, &AppModel::listTitleChanged);
  for (auto input : {&AppModel::isDemoChanged, &AppModel::statusesChanged, &AppModel::accountsChanged,
                     &AppModel::engineChanged})
    connect(this, input, this, &AppModel::statusLineChanged);
  for (auto input : {&AppModel::unreadOnlyChanged, &AppModel::starredOnlyChanged, &AppModel::attachmentsOnlyChanged})
    connect(this, input, this, &AppModel::hasFiltersChanged);
}

bool AppModel::openPersistentStore() {
  // Set before the attempt, so that a failure counts as tried too; addAccount() relies on this to
  // tell a file that failed from one not opened yet.
  databaseTried_ = true;
  try {
    persistentStore_ = std::make_shared<Store>(directory_ / kDatabaseFileName);
  } catch (const std::exception& error) {
    appLog().error("Quillmere: couldn't open the mail database: %s", error.what());
    return false;
  }
  assistant_->loadHistory(directory_ / AssistantHistory::kFileName);
  return true;
}

void AppModel::openStore() {
  if (!openPersistentStore()) return;
  auto opened = persistentStore_;
  setStore(opened);

  std::vector<Account> stored;
  try {
    stored = opened->accounts();
  } catch (const std::exception& error) {
    appLog().error("Couldn't read the accounts: %s", error.what());
  }
  // Also taken when the accounts could not be read. The model then stays in the onboarding phase
  // with no engine, but store_ is already the database on disk, so addAccount() can go on from
  // there.
  if (stored.empty()) return;
  startEngine(opened);
  try {
    // The rules are set before reload() starts the snapshots whose new mail they are applied to.
    rules_->setRules(opened->rules());
  } catch (const std::exception& error) {
    appLog().error("Couldn't read the rules: %s", error.what());
    rules_->setRules({});
  }
  setPhase(Phase::main);
  reload(/*keepingLimit=*/false);
}

void AppModel::startDemo() {
  std::shared_ptr<Store> demo;
  try {
    // Made before anything is taken down: if this fails, the model keeps its store, engine and
    // phase.
    demo = std::make_shared<Store>(std::nullopt);
  } catch (const std::exception&) {
    return;
  }
  try {
    DemoData::seed(*demo, kDemoMessageCount, clock_());
  } catch (const std::exception& error) {
    // Whatever was seeded is shown.
    appLog().error("Couldn't seed all of the sample mail: %s", error.what());
  }
  if (engine_) {
    engine_.reset();
    Q_EMIT engineChanged();
  }
  // Both streams are cancelled before the map is emptied, so that updates from the dropped engine
  // do not fill it again.
  statusTask_.cancel();
  noticeTask_.cancel();
  setStatuses({});
  setStore(demo);
  // Set before the list is reset, because the snapshot callback asks isDemo_ whether to run the
  // work meant for real mail.
  setIsDemo(true);
  setPhase(Phase::main);
  resetToInbox();
}

// Publishes the engine before starting it, so a slot on engineChanged finds engine_ set but not
// yet started. `store` should be the one the model shows: the list reads store_, while the engine
// works on what is passed here.
void AppModel::startEngine(const std::shared_ptr<Store>& store) {
  auto engine = std::make_shared<MailEngine>(store, MailEngine::OutgoingFactory{}, engineTiming_);
  engine_ = engine;
  Q_EMIT engineChanged();
  engine->start();
  // The bridge holds the stream, which ends with the engine; the model keeps
  // the engine alive.
  statusTask_.follow(this, engine->statusUpdates(),
                     [this](MailEngine::StatusMap statuses) { setStatuses(std::move(statuses)); });
  noticeTask_.follow(this, engine->notices(), [this](std::string sentence) { folders_->showGivenUp(sentence); });
}

void AppModel::addAccount(const Account& account, const std::string& password) {
  if (isDemo_ || !engine_) {
    // A model made in demo mode has not tried the file yet; one that failed
    // to open it at start keeps failing.
    if (!persistentStore_ && (databaseTried_ || !openPersistentStore()))
      throw ConnectFailure::other(kCannotOpenDatabase);
    setStore(persistentStore_);
    setIsDemo(false);
    startEngine(persistentStore_);
  }
  Account added = account;
  // Looks at the accounts in store_, so it has to come after the switch above; otherwise the
  // colours of the sample accounts would count as taken.
  added.colorIndex = nextColorIndex();
  // If this throws, the switch to the database on disk stays in force and the engine keeps
  // running. Another attempt finds engine_ set and goes straight to adding the account.
  engine_->add(added, password);
  rereadAccounts();
  resetToInbox();
}

void AppModel::removeAccount(const std::string& accountID, std::function<void()> done) {
  spotlightIndexer_->removeItems(accountID);
  // Shared by both paths, with or without an engine. The filter is cleared only if it names this
  // account, as the list would otherwise stay limited to an account that is gone.
  auto finish = [this, accountID, done = std::move(done)] {
    if (accountFilter_ == accountID) setAccountFilter(std::nullopt);
    if (done) done();
  };
  if (!engine_) {
    finish();
    return;
  }
  // The worker holds its own shared pointer to the engine, so the engine outlives the removal even
  // if the model drops it meanwhile. Exceptions are caught and logged inside the worker, so
  // `finish` follows a failed removal too, and `done` receives no result.
  Background::run(
      this,
      [engine = engine_, accountID](std::stop_token) {
        try {
          engine->remove(accountID);
        } catch (const std::exception& error) {
          appLog().error("Quillmere: couldn't remove account: %s", error.what());
        }
      },
      std::move(finish));
}

bool AppModel::saveAccount(const Account& account) {
  try {
    // Without an engine, as in demo mode, there is no session to tell and the account is written
    // straight to the store.
    if (engine_) {
      engine_->updateIdentity(account);
    } else {
      store_->saveAccount(account);
    }
  } catch (const std::exception& error) {
    appLog().error("Quillmere: couldn't save account: %s", error.what());
    toasts_->showFailure("Couldn't save the changes to this account.");
    return false;
  }
  rereadAccounts();
  return true;
}

void AppModel::startAddingAccount() {
  if (phase_ != Phase::main) return;
  if (assign(isAddingAccount_, true)) Q_EMIT isAddingAccountChanged();
}

void AppModel::finishAddingAccount() {
  if (assign(isAddingAccount_, false)) Q_EMIT isAddingAccountChanged();
  // Ends the first setup by leaving onboarding. For a further account the phase is main already,
  // so nothing is signalled.
  setPhase(Phase::main);
}

// With 0, 1 and 3 in use the result is 2. With all of 0 to 6 in use no index is free, and 7 % 7
// gives 0, so colours begin to repeat. If the accounts cannot be read, the set is empty and the
// result is 0.
int AppModel::nextColorIndex() const {
  std::set<int> used;
  try {
    for (const auto& account : store_->accounts()) used.insert(account.colorIndex);
  } catch (const std::exception& error) {
    appLog().error("Couldn't read the accounts' colours: %s", error.what());
  }
  for (int index = 0; index < kAccountColors; ++index)
    if (!used.count(index)) return index;
  return static_cast<int>(used.size()) % kAccountColors;
}

// ---- QML forms ----

QUrl AppModel::quickLookURLValue() const {
  const auto& file = quickLookURL();
  return file ? QUrl::fromLocalFile(QString::fromStdString(file->string())) : QUrl();
}

void AppModel::setQuickLookURLValue(const QUrl& url) {
  // An empty URL closes the preview. A URL that is neither empty nor a local file falls through
  // both branches and leaves the current one in place.
  if (url.isEmpty()) {
    setQuickLookURL(std::nullopt);
  } else if (url.isLocalFile()) {
    setQuickLookURL(std::filesystem::path(url.toLocalFile().toStdString()));
  }
}

// ---- Private setters ----

void AppModel::setPhase(Phase phase) {
  // assign() stores the value and reports whether it differed. The signal comes after the
  // assignment, so slots read the new value; the setters below work the same way.
  if (assign(phase_, phase)) Q_EMIT phaseChanged();
}

void AppModel::setIsDemo(bool demo) {
  if (assign(isDemo_, demo)) Q_EMIT isDemoChanged();
}

void AppModel::setStore(std::shared_ptr<Store> store) {
  // Compares pointers, not contents: when addAccount() passes the database already in use, nothing
  // is emitted and the folders are not followed anew.
  if (assign(store_, std::move(store))) Q_EMIT storeChanged();
}

void AppModel::setStatuses(MailEngine::StatusMap statuses) {
  if (assign(statuses_, std::move(statuses))) Q_EMIT statusesChanged();
}

void AppModel::rereadAccounts() {
  try {
    // If the read throws, setAccounts() is not reached and the accounts read last stay on show.
    setAccounts(store_->accounts());
  } catch (const std::exception& error) {
    appLog().error("Couldn't read the accounts: %s", error.what());
  }
}

}  // namespace quillmere
