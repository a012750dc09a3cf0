#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "engine/AccountSession.h"
#include "engine/MailEngine.h"
#include "model/Account.h"
#include "model/Date.h"
#include "models/Mailbox.h"
#include "models/Snippet.h"
#include "models/StreamBridge.h"
#include "platform/Settings.h"
#include "store/FolderRecord.h"
#include "store/FollowUp.h"
#include "text/Calendar.h"
#include "text/MailRule.h"

namespace quillmere {

class Assistant;
class Store;

// What the application fixes at creation; tests replace the clock, the
// calendar and the engine's timing.
struct AppModelOptions {
  bool demo = false;
  // The folder of mail.sqlite and the assistant history; absent: the
  // application folder (Paths::applicationSupport()).
  std::optional<std::filesystem::path> directory;
  Clock clock = systemClock();
  std::function<Calendar()> calendar = [] { return Calendar::current(); };
  SessionTiming engineTiming = {};
};

// The one object that holds what every view of the application shows and
// carries out the user's commands on mail. One per process, on the main
// thread; every member is main-thread only unless it says otherwise.
//
// Fields are observable one by one: each has a change signal that fires
// only when an assignment changed the value. The persisted settings
// (folderColors, undoSendDelay, loadRemoteImages, snippets) write the
// settings file on every assignment, changed or not; inboxSplit writes only
// on a change.
//
// Long-running work (the engine's status stream, the list observation)
// runs through StreamBridge: values come back by queued calls that are
// dropped once the model is gone, and destroying the model waits for
// nothing.
class AppModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
  Q_PROPERTY(bool isDemo READ isDemo NOTIFY isDemoChanged)
  Q_PROPERTY(bool isAddingAccount READ isAddingAccount NOTIFY isAddingAccountChanged)
  Q_PROPERTY(QString userFirstName READ userFirstNameText NOTIFY accountsChanged)
  Q_PROPERTY(double undoSendDelay READ undoSendDelay WRITE setUndoSendDelay NOTIFY undoSendDelayChanged)
  Q_PROPERTY(bool loadRemoteImages READ loadRemoteImages WRITE setLoadRemoteImages NOTIFY loadRemoteImagesChanged)

 public:
  enum class Phase { onboarding, main };
  Q_ENUM(Phase)

  static constexpr int kListPage = 300;  // rows of the list per page
  static constexpr double kDefaultUndoSendDelay = 8;
  static constexpr int kDemoMessageCount = 600;
  static constexpr int kAccountColors = 7;

  using Options = AppModelOptions;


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
  Calendar calendar() const { return calendarSource_(); }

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
  // Saves name, display name, signature and aliases; failures are logged.
  void saveAccount(const Account& account);
  void startAddingAccount();
  void finishAddingAccount();
  // The colour index for a new account: the smallest of 0...6 not in use,
  // else the number of indices in use modulo 7.
  int nextColorIndex() const;

  // ---- What the list shows ----
  Mailbox mailbox() const { return mailbox_; }
  const std::optional<FolderRecord>& folder() const { return folder_; }
  const std::optional<std::string>& accountFilter() const { return accountFilter_; }
  InboxSplit inboxSplit() const { return inboxSplit_; }
  // Assigning a different value reloads the list.
  void setMailbox(Mailbox mailbox);
  void setFolder(const std::optional<FolderRecord>& folder);
  void setAccountFilter(const std::optional<std::string>& accountID);
  // Also written to the settings, only on a change.
  void setInboxSplit(InboxSplit split);
  // Shows the inbox of every account, no folder, and reloads.
  void resetToInbox();
  // Restarts the list observation for the current inputs.
  void reload(bool keepingLimit);
  int listLimit() const { return listLimit_; }

  // ---- Settings ----
  const std::map<std::string, std::string>& folderColors() const { return folderColors_; }
  void setFolderColors(std::map<std::string, std::string> colors);
  double undoSendDelay() const { return undoSendDelay_; }
  void setUndoSendDelay(double seconds);
  bool loadRemoteImages() const { return loadRemoteImages_; }
  void setLoadRemoteImages(bool load);
  const std::vector<Snippet>& snippets() const { return snippets_; }
  void setSnippets(std::vector<Snippet> snippets);
  const std::set<std::string>& unsubscribedSenders() const { return unsubscribedSenders_; }
  const std::vector<MailRule>& rules() const { return rules_; }

  // Flips the stored "appearance" between light and dark, from what is
  // drawn now, and applies it.
  Q_INVOKABLE void toggleDarkMode();

  // ---- Follow-ups ----
  const std::vector<FollowUp>& followUps() const { return followUps_; }
  // Re-reads the follow-ups (empty when the read fails).
  void reloadFollowUps();

  QString userFirstNameText() const { return QString::fromStdString(userFirstName()); }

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
  void folderColorsChanged();
  void undoSendDelayChanged();
  void loadRemoteImagesChanged();
  void snippetsChanged();
  void rulesChanged();
  void followUpsChanged();

 private:
  void readSettings();
  // Opens mail.sqlite in directory_ as persistentStore and loads the
  // assistant history beside it; false (logged) when it cannot be opened.
  bool openPersistentStore();
  // Start-up outside demo mode: the database, accounts, engine and phase.
  void openStore();
  void setPhase(Phase phase);
  void setIsDemo(bool demo);
  void setStore(std::shared_ptr<Store> store);
  void setStatuses(MailEngine::StatusMap statuses);
  void setAccounts(std::vector<Account> accounts);
  void rereadAccounts();
  // Writes a setting; a settings file that cannot be written is logged.
  void writeSetting(const char* key, const nlohmann::json& value);

  Clock clock_;
  std::function<Calendar()> calendarSource_;
  SessionTiming engineTiming_;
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

  std::vector<Account> accounts_;

  Mailbox mailbox_ = Mailbox::inbox;
  std::optional<FolderRecord> folder_;
  std::optional<std::string> accountFilter_;
  InboxSplit inboxSplit_ = InboxSplit::people;
  int listLimit_ = kListPage;

  std::map<std::string, std::string> folderColors_;
  double undoSendDelay_ = kDefaultUndoSendDelay;
  bool loadRemoteImages_ = true;
  std::vector<Snippet> snippets_;
  std::set<std::string> unsubscribedSenders_;
  std::vector<MailRule> rules_;
  std::vector<FollowUp> followUps_;
  Date lastFollowUpCheck_ = Date::fromReferenceDate(-63113904000);  // the distant past
};

}  // namespace quillmere
