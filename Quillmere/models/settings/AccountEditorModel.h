#pragma once

#include <array>
#include <bitset>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "engine/ConnectStage.h"
#include "engine/MicrosoftOAuth.h"
#include "model/Account.h"
#include "models/base/LinkText.h"
#include "models/base/TimerSource.h"
#include "models/setup/MicrosoftSignIn.h"

namespace quillmere {

class AppModel;

// The account editor of the Accounts pane: a form over a working copy of
// one account.
// - Identity fields (label, name, aliases, signature) save themselves
//   through the application model half a second after the last change that
//   leaves them differing from the stored account, without reconnecting.
// - Server fields (user name, hosts, ports) change only the working copy
//   until "Save and Reconnect" has tested them against the servers.
// - The password changes through "Check and Save"; Microsoft accounts sign
//   in again instead; removal asks first.
// The pane makes one editor per account id and drops it when another is
// chosen: a pending identity save and any result still on its way go with
// it. Main thread only; the application model should outlive it (a model
// that goes first leaves a form that saves nothing).
class AccountEditorModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString accountID READ accountID CONSTANT)
  Q_PROPERTY(QString address READ address CONSTANT)
  Q_PROPERTY(QString provider READ provider CONSTANT)
  Q_PROPERTY(bool isMicrosoft READ isMicrosoft CONSTANT)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(bool statusIsProblem READ statusIsProblem NOTIFY changed)
  // You
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
  Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY changed)
  Q_PROPERTY(QString aliasInput READ aliasInput WRITE setAliasInput NOTIFY changed)
  Q_PROPERTY(QString signature READ signature WRITE setSignature NOTIFY changed)
  Q_PROPERTY(bool showsSignaturePlaceholder READ showsSignaturePlaceholder NOTIFY changed)
  // Each identity field whose text a refused save left unstored.
  Q_PROPERTY(bool nameUnsaved READ nameUnsaved NOTIFY changed)
  Q_PROPERTY(bool displayNameUnsaved READ displayNameUnsaved NOTIFY changed)
  Q_PROPERTY(bool aliasesUnsaved READ aliasesUnsaved NOTIFY changed)
  Q_PROPERTY(bool signatureUnsaved READ signatureUnsaved NOTIFY changed)
  // Sign-in
  Q_PROPERTY(bool showsPassword READ showsPassword WRITE setShowsPassword NOTIFY changed)
  Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY changed)
  Q_PROPERTY(QString passwordTitle READ passwordTitle CONSTANT)
  Q_PROPERTY(QString signInFooter READ signInFooter CONSTANT)
  Q_PROPERTY(bool canChangeSignIn READ canChangeSignIn NOTIFY changed)
  Q_PROPERTY(bool canCheckAndSave READ canCheckAndSave NOTIFY changed)
  // Servers; the ports as their fields show them.
  Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
  Q_PROPERTY(QString imapHost READ imapHost WRITE setImapHost NOTIFY changed)
  Q_PROPERTY(QString imapPort READ imapPortText WRITE setImapPortText NOTIFY changed)
  Q_PROPERTY(QString smtpHost READ smtpHost WRITE setSmtpHost NOTIFY changed)
  Q_PROPERTY(QString smtpPort READ smtpPortText WRITE setSmtpPortText NOTIFY changed)
  Q_PROPERTY(bool serversChanged READ serversChanged NOTIFY changed)
  Q_PROPERTY(bool canCheck READ canCheck NOTIFY changed)
  Q_PROPERTY(bool canSaveServers READ canSaveServers NOTIFY changed)
  // The result display: "idle", "checking", "ok" or "failed", and its text.
  Q_PROPERTY(QString checkState READ checkStateName NOTIFY changed)
  Q_PROPERTY(QString checkText READ checkText NOTIFY changed)
  // Removal
  Q_PROPERTY(bool confirmsRemoval READ confirmsRemoval WRITE setConfirmsRemoval NOTIFY changed)
  Q_PROPERTY(QString removalTitle READ removalTitle CONSTANT)
  Q_PROPERTY(QString removalMessage READ removalMessage CONSTANT)

 public:
  // The result of the last check, save or sign-in.
  struct CheckState {
    enum class Kind { idle, checking, ok, failed };
    Kind kind = Kind::idle;
    std::string text;  // for ok and failed

    static CheckState ok(std::string text) { return {Kind::ok, std::move(text)}; }
    static CheckState failed(std::string text) { return {Kind::failed, std::move(text)}; }
    bool operator==(const CheckState&) const = default;
  };

  // What the editor's operations reach outside the form; tests give fakes.
  struct Environment {
    // Runs `work` off the main thread; nobody waits for it.
    std::function<void(std::function<void()> work)> background;
    // Queues `task` on the main thread. Any thread.
    std::function<void(std::function<void()> task)> post;
    // The account's keyring item (Keychain::password). Any thread.
    std::function<std::optional<std::string>(const std::string& accountID)> storedPassword;
    // A Microsoft access token for the account (MicrosoftTokens); throws
    // MicrosoftOAuth::Failure. Blocks; any thread.
    std::function<std::string(const Account& account)> accessToken;
    // MailEngine::verify. Blocks; any thread.
    std::function<void(const Account& account, const std::string& secret,
                       const std::function<void(ConnectStage)>& stage)>
        verify;
    // Stores the tested account with its new secret, if any, and restarts
    // its session: MailEngine::update on the model's engine, nothing
    // without one. Throws the keyring's or database's error. Main thread.
    std::function<void(AppModel& app, const Account& account, const std::optional<std::string>& secret)> update;
    // A new Microsoft sign-in for each "Sign In Again…".
    std::function<std::unique_ptr<MicrosoftSignInSession>()> makeMicrosoftSignIn;
    // MicrosoftTokens::remember. Any thread.
    std::function<void(const MicrosoftOAuth::Tokens& tokens, const std::string& accountID)> rememberTokens;

    static Environment standard();
  };

  static constexpr double kIdentityDelay = 0.5;  // seconds after the last change
  static constexpr const char* kConnected = "Connected";
  static constexpr const char* kSampleAccount = "Sample account";
  static constexpr const char* kNoStoredPassword = "No password is stored for this account. Use Update Password.";
  static constexpr const char* kConnectionWorks = "Connection works";
  static constexpr const char* kConnectedAndSaved = "Connected and saved";
  static constexpr const char* kSignedIn = "Signed in";
  static constexpr const char* kRejected = "The server didn't accept the password.";
  static constexpr const char* kRemovalMessage =
      "Its downloaded mail is deleted from this computer. Mail on the server is not changed.";

  AccountEditorModel(AppModel* app, Account account, std::shared_ptr<TimerSource> timers,
                     Environment environment = Environment::standard(), QObject* parent = nullptr);
  ~AccountEditorModel() override;

  // The identity fields, by their place in identityKey().
  enum IdentityField { kName, kDisplayName, kSignature, kAliases, kIdentityFields };

  // The pieces of "Also send as" that hold "@", split at commas, blanks
  // and line feeds, in their order.
  static std::vector<std::string> parseAliases(const std::string& input);
  // Label, name, signature and the aliases joined by ",".
  static std::array<std::string, 4> identityKey(const Account& account);
  // Whether the hosts, ports or user name differ (security and identity do not count).
  static bool serversDiffer(const Account& a, const Account& b);
  // The text a failed test shows for `error`.
  static std::string failureText(const std::exception_ptr& error);

  const Account& account() const { return account_; }
  const Account& original() const { return original_; }
  // The stored account, handed in again whenever the model's list changes.
  void setOriginal(const Account& account);
  // Called when the editor is shown: alias parsing and identity saving
  // start then. The start value of "Also send as" is never parsed.
  Q_INVOKABLE void appeared();

  QString accountID() const { return QString::fromStdString(account_.id); }
  QString address() const { return QString::fromStdString(account_.address); }
  QString provider() const;
  bool isMicrosoft() const { return account_.authKind == AuthKind::microsoftOAuth; }
  QString statusText() const;
  bool statusIsProblem() const;

  QString name() const { return QString::fromStdString(account_.name); }
  void setName(const QString& value);
  QString displayName() const { return QString::fromStdString(account_.displayName); }
  void setDisplayName(const QString& value);
  QString aliasInput() const { return aliasInput_; }
  void setAliasInput(const QString& value);
  QString signature() const { return QString::fromStdString(account_.signature); }
  void setSignature(const QString& value);
  bool showsSignaturePlaceholder() const { return account_.signature.empty(); }
  // Whether the field shows text that a save was refused and that is still
  // not stored: set when a save fails, cleared when a later save works or
  // the field holds the stored value again.
  bool isUnsaved(IdentityField field) const { return unsaved_.test(field); }
  bool nameUnsaved() const { return isUnsaved(kName); }
  bool displayNameUnsaved() const { return isUnsaved(kDisplayName); }
  bool aliasesUnsaved() const { return isUnsaved(kAliases); }
  bool signatureUnsaved() const { return isUnsaved(kSignature); }

  bool showsPassword() const { return showsPassword_; }
  // "Update Password…" opens the field; "Cancel" closes and empties it.
  void setShowsPassword(bool shows);
  QString newPassword() const { return newPassword_; }
  void setNewPassword(const QString& value);
  QString passwordTitle() const;
  QString signInFooter() const;
  bool canChangeSignIn() const { return !isDemo() && !isChecking(); }
  bool canCheckAndSave() const { return !newPassword_.isEmpty() && !isChecking(); }

  QString username() const { return QString::fromStdString(account_.username); }
  void setUsername(const QString& value);
  QString imapHost() const { return QString::fromStdString(account_.imapHost); }
  void setImapHost(const QString& value);
  QString smtpHost() const { return QString::fromStdString(account_.smtpHost); }
  void setSmtpHost(const QString& value);
  // A port in the user's locale without digit grouping; text that is not a
  // whole number in that locale leaves the port as it was.
  QString imapPortText() const { return portText(account_.imapPort); }
  void setImapPortText(const QString& text);
  QString smtpPortText() const { return portText(account_.smtpPort); }
  void setSmtpPortText(const QString& text);
  void setImapPort(int port);
  void setSmtpPort(int port);
  bool serversChanged() const { return serversDiffer(account_, original_); }
  bool canCheck() const { return !isDemo() && !isChecking(); }
  bool canSaveServers() const { return serversChanged() && canCheck(); }

  const CheckState& check() const { return check_; }
  QString checkStateName() const;
  QString checkText() const { return keepLinksWhole(QString::fromStdString(check_.text)); }
  bool isChecking() const { return check_.kind == CheckState::Kind::checking; }

  bool confirmsRemoval() const { return confirmsRemoval_; }
  void setConfirmsRemoval(bool confirms);
  QString removalTitle() const;
  QString removalMessage() const { return QString::fromLatin1(kRemovalMessage); }

  // Tests the working copy as it is now against its servers, with
  // `password` instead of the stored secret when given, and with `save`
  // stores the tested server fields, the identity fields as they stand and
  // the password, which restarts the account's session. Nothing while a
  // check runs. Reports through check().
  void checkConnection(const std::optional<std::string>& password, bool save);
  // The buttons: "Check Connection", "Save and Reconnect", "Check and Save".
  Q_INVOKABLE void checkConnection() { checkConnection(std::nullopt, false); }
  Q_INVOKABLE void saveAndReconnect() { checkConnection(std::nullopt, true); }
  Q_INVOKABLE void checkAndSave();
  // A Microsoft account signs in again on Microsoft's page, as its own
  // address only; the new refresh token is stored once the servers took it.
  Q_INVOKABLE void signInAgain();
  // Takes the account's items out of the desktop's search and removes the
  // account through the application model; the server is not touched.
  // Results of operations still running are dropped afterwards.
  Q_INVOKABLE void removeAccount();
  // The editor goes away (another account chosen, the pane closed): a
  // pending identity save, an open sign-in window and every result still on
  // its way are dropped. Destruction does the same.
  void close();

 Q_SIGNALS:
  void changed();

 private:
  bool isDemo() const;
  static QString portText(int port);
  void edited();
  void scheduleIdentitySave();
  // After a save of the identity fields: a refused one marks those that
  // differ from the stored account, one that worked clears every mark.
  void identitySaved(bool stored);
  // Unmarks the fields that hold the stored value again; the caller
  // announces the change.
  void forgetStoredFields();
  void setCheck(CheckState check);
  // Runs on the main thread once a test of `tested` passed: stores it.
  // False, with the failure in check(), when storing failed.
  bool save(const std::optional<std::string>& password, const Account& tested);
  void finishCheck(const Account& tested, const std::optional<std::string>& password, bool save,
                   const std::exception_ptr& error);
  void signedIn(const Account& tested, std::optional<MicrosoftOAuth::Tokens> tokens, std::exception_ptr error);
  void finishSignIn(const Account& tested, const MicrosoftOAuth::Tokens& tokens, const std::exception_ptr& error);
  // Runs `work` off the main thread and `done(error)` back here, unless
  // this editor is gone or closed by then.
  void inBackground(std::function<void()> work, std::function<void(std::exception_ptr)> done);

  QPointer<AppModel> app_;
  std::shared_ptr<TimerSource> timers_;
  std::shared_ptr<const Environment> environment_;
  Account original_;
  Account account_;  // the working copy
  QString aliasInput_;
  bool appeared_ = false;
  std::unique_ptr<TimerSource::Handle> identitySave_;  // pending; dropped to cancel
  std::array<std::string, 4> scheduledKey_;
  std::bitset<kIdentityFields> unsaved_;  // by IdentityField
  bool showsPassword_ = false;
  QString newPassword_;
  CheckState check_;
  bool confirmsRemoval_ = false;
  bool closed_ = false;  // closed or removed: late results are dropped
  std::unique_ptr<MicrosoftSignInSession> signIn_;  // while Microsoft's window is open
  std::stop_source stop_;  // asked to stop when the editor goes
};

}  // namespace quillmere
