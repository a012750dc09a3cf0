#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "engine/ConnectFailure.h"
#include "engine/ConnectStage.h"
#include "engine/ServerDiscovery.h"
#include "model/Account.h"
#include "model/Provider.h"
#include "models/setup/MicrosoftSignIn.h"

namespace quillmere {

class AppModel;

// The model behind the account-setup wizard: the form the user fills
// (address, provider, password, names, servers), the server lookup for
// addresses no provider covers, the staged connection test and the hand-over
// of the verified account. Nothing is stored anywhere before the test
// passes: the form lives only in this object.
//
// Main thread only. Lookups and tests run on workers that the model never
// waits for: cancelling outdates them (each result carries the identity it
// started with and is dropped when that is no longer current), and results
// come back as queued calls that find the model through a QPointer.
class SetupFlow : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")

 public:
  enum class Step { welcome, address, credentials, connecting, done };
  Q_ENUM(Step)
  // The display state of one stage row of the connecting step.
  enum class StageState { waiting, active, done, failed };
  Q_ENUM(StageState)

  // Hands a verified account and its secret to the application, which
  // stores both and starts syncing; throws what storing threw. Runs on the
  // main thread.
  using AddAccount = std::function<void(const Account& account, const std::string& secret)>;

  // What the model reaches the world through. The defaults are the real
  // lookup and test on Background's threads and the application's event loop;
  // tests substitute each part.
  struct Environment {
    // Runs `work` off the main thread. The work owns all it uses, so it may
    // outlive the model; nobody waits for it but the application's end.
    std::function<void(std::function<void()> work)> background;
    // Queues `task` to run on the main thread. Any thread.
    std::function<void(std::function<void()> task)> post;
    // ServerDiscovery::discover for the address; ends early once `stop` is
    // requested. Any thread.
    std::function<std::optional<ServerDiscovery::Settings>(std::string_view email, std::stop_token stop)> discover;
    // MailEngine::verify. Blocks, has no way to stop, may take minutes.
    std::function<void(const Account& account, const std::string& secret,
                       const std::function<void(ConnectStage)>& stage)>
        verify;
    // A new Microsoft sign-in for each press of "Sign in with Microsoft".
    std::function<std::unique_ptr<MicrosoftSignInSession>()> makeMicrosoftSignIn;
    // MicrosoftTokens::shared()'s remember and forget. Any thread.
    std::function<void(const MicrosoftOAuth::Tokens& tokens, const std::string& accountID)> rememberTokens;
    std::function<void(const std::string& accountID)> forgetTokens;

    static Environment standard();
  };

  // The Microsoft sign-in window while it is open (the Microsoft path owns
  // it); cancelAttempt() closes it.
  using SignInWindow = MicrosoftSignInSession;

  // Title and advice for a failed attempt.
  struct FailureText {
    QString title;
    QString advice;
    bool operator==(const FailureText&) const = default;
  };

  // The example in the malformed-address message, and how the advice for a
  // personal Microsoft account names Microsoft's consumer mail service.
  static constexpr const char* kExampleAddress = "name@example.com";
  static constexpr const char* kMicrosoftConsumerMail = "Outlook.com";
  static constexpr const char* kMicrosoftConsumerWebMail = "outlook.live.com";

  // The form's initial state, at `step`; displayName is the user's full
  // name from the password database, else $USER.
  explicit SetupFlow(Step step = Step::welcome, QObject* parent = nullptr);
  SetupFlow(Step step, Environment environment, QObject* parent = nullptr);
  ~SetupFlow() override;
  // The flow of the wizard in `model`'s window: at the welcome step, or at
  // the address step for the add-account sheet; it looks servers up where
  // the model was told to. Owned by `parent`.
  static SetupFlow* forWizard(const AppModel& model, bool forSheet, QObject* parent);

  Q_PROPERTY(Step step READ step WRITE setStep NOTIFY stepChanged)
  Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailTextChanged)
  Q_PROPERTY(QString provider READ providerName WRITE setProviderName NOTIFY providerChanged)
  Q_PROPERTY(bool providerWasChosen READ providerWasChosen WRITE setProviderWasChosen NOTIFY providerWasChosenChanged)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
  Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged)
  Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
  Q_PROPERTY(QString imapHost READ imapHost WRITE setImapHost NOTIFY imapHostChanged)
  Q_PROPERTY(QString imapPort READ imapPort WRITE setImapPort NOTIFY imapPortChanged)
  Q_PROPERTY(QString smtpHost READ smtpHost WRITE setSmtpHost NOTIFY smtpHostChanged)
  Q_PROPERTY(QString smtpPort READ smtpPort WRITE setSmtpPort NOTIFY smtpPortChanged)
  Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
  // Empty when there is none.
  Q_PROPERTY(QString emailError READ emailErrorText NOTIFY emailErrorChanged)
  Q_PROPERTY(QString passwordError READ passwordErrorText NOTIFY passwordErrorChanged)
  // The ConnectStage reached, as its raw value; -1 for none.
  Q_PROPERTY(int stage READ stageValue NOTIFY stageChanged)
  Q_PROPERTY(bool isDiscovering READ isDiscovering NOTIFY isDiscoveringChanged)
  // serviceName, note, passwordURL, source ("known", "guess"...), provider;
  // empty when nothing was discovered.
  Q_PROPERTY(QVariantMap discovered READ discoveredMap NOTIFY discoveredChanged)
  // address and provider; empty when there is none.
  Q_PROPERTY(QVariantMap mailboxElsewhere READ mailboxElsewhereMap NOTIFY mailboxElsewhereChanged)
  Q_PROPERTY(bool microsoftIsPersonal READ microsoftIsPersonal NOTIFY microsoftIsPersonalChanged)
  Q_PROPERTY(bool hasFailure READ hasFailure NOTIFY failureChanged)
  Q_PROPERTY(int failedStage READ failedStageValue NOTIFY failureChanged)
  Q_PROPERTY(QString failureTitle READ failureTitle NOTIFY failureChanged)
  Q_PROPERTY(QString failureAdvice READ failureAdvice NOTIFY failureChanged)
  Q_PROPERTY(bool isSigningInWithMicrosoft READ isSigningInWithMicrosoft NOTIFY isSigningInWithMicrosoftChanged)
  Q_PROPERTY(QString domain READ domain NOTIFY emailTextChanged)
  Q_PROPERTY(QString address READ trimmedAddress NOTIFY emailTextChanged)

  // --- The address step and discovery.

  // After every change of `email`: drops a lookup for another address and
  // stale results, clears the error and, unless a tile was picked, guesses
  // the provider.
  Q_INVOKABLE void emailChanged();
  // Checks the address; moves on for a known provider, else looks up the
  // servers and moves on when the result arrives.
  Q_INVOKABLE void submitAddress();
  // Back: cancels any lookup and attempt; the form keeps every value.
  Q_INVOKABLE void goBack(Step step);
  // Fills servers, username and label and shows the credentials step.
  Q_INVOKABLE void continueToCredentials();
  Q_INVOKABLE void cancelDiscovery();
  // "Add another account": the form again at the address step.
  Q_INVOKABLE void backToAddress();

  // --- The connection attempt.

  // Tests the form's account with its password; only when the test passes
  // the account goes to `addAccount`. An empty password sets passwordError
  // and changes nothing else.
  void connect(AddAccount addAccount);
  // The same with the application model as the receiver of the account
  // (AppModel::addAccount), held weakly.
  Q_INVOKABLE void connect(quillmere::AppModel* model);
  // The account the form describes, with a fresh id. No side effects.
  Account makeAccount() const;
  // Ends any running attempt or Microsoft sign-in; their late reports and
  // results change nothing.
  Q_INVOKABLE void cancelAttempt();
  // --- The Microsoft path.

  // Opens Microsoft's sign-in (ignored while its window is open), checks
  // that the signed-in account has an Outlook mailbox, tests the account
  // with the access token and hands it with the refresh token to
  // `addAccount`. A personal account whose address another provider serves
  // sets mailboxElsewhere instead.
  void signInWithMicrosoft(AddAccount addAccount);
  Q_INVOKABLE void signInWithMicrosoft(quillmere::AppModel* model);
  // Sets up the recorded mailbox-elsewhere address through its own provider.
  Q_INVOKABLE void useMailboxElsewhere();

  // Records a failed attempt and the stage it failed in.
  void fail(const std::exception_ptr& error);
  StageState stageState(ConnectStage stage) const;
  Q_INVOKABLE StageState stageState(int stage) const;
  std::optional<FailureText> failureText() const;
  // "Cancel" while the test runs and "Edit details" after a failure.
  Q_INVOKABLE void editDetails();

  // --- State.

  Step step() const { return step_; }
  void setStep(Step step);
  const QString& email() const { return email_; }
  void setEmail(const QString& email);
  Provider provider() const { return provider_; }
  void setProvider(Provider provider);
  QString providerName() const;
  void setProviderName(const QString& name);  // an unknown name changes nothing
  bool providerWasChosen() const { return providerWasChosen_; }
  void setProviderWasChosen(bool chosen);
  const QString& password() const { return password_; }
  void setPassword(const QString& password);
  const QString& displayName() const { return displayName_; }
  void setDisplayName(const QString& name);
  const QString& label() const { return label_; }
  void setLabel(const QString& label);
  const QString& imapHost() const { return imapHost_; }
  void setImapHost(const QString& host);
  const QString& imapPort() const { return imapPort_; }
  void setImapPort(const QString& port);
  const QString& smtpHost() const { return smtpHost_; }
  void setSmtpHost(const QString& host);
  const QString& smtpPort() const { return smtpPort_; }
  void setSmtpPort(const QString& port);
  const QString& username() const { return username_; }
  void setUsername(const QString& username);

  const std::optional<QString>& emailError() const { return emailError_; }
  QString emailErrorText() const { return emailError_.value_or(QString()); }
  const std::optional<QString>& passwordError() const { return passwordError_; }
  QString passwordErrorText() const { return passwordError_.value_or(QString()); }
  std::optional<ConnectStage> stage() const { return stage_; }
  int stageValue() const { return stage_ ? static_cast<int>(*stage_) : -1; }
  bool isDiscovering() const { return isDiscovering_; }
  const std::optional<ServerDiscovery::Settings>& discovered() const { return discovered_; }
  QVariantMap discoveredMap() const;
  QVariantMap mailboxElsewhereMap() const;
  bool microsoftIsPersonal() const { return microsoftIsPersonal_; }
  const std::optional<ConnectFailure>& failure() const { return failure_; }
  std::optional<ConnectStage> failedStage() const { return failedStage_; }
  bool hasFailure() const { return failure_.has_value(); }
  int failedStageValue() const { return failedStage_ ? static_cast<int>(*failedStage_) : -1; }
  QString failureTitle() const;
  QString failureAdvice() const;
  bool isSigningInWithMicrosoft() const { return isSigningInWithMicrosoft_; }
  int attemptID() const { return attemptID_; }
  int discoveryID() const { return discoveryID_; }
  // The address with white space and line breaks removed at both ends.
  QString trimmedAddress() const { return email_.trimmed(); }
  // The last non-empty piece of the trimmed address split at "@".
  QString domain() const;

 Q_SIGNALS:
  void stepChanged();
  void emailTextChanged();
  void providerChanged();
  void providerWasChosenChanged();
  void passwordChanged();
  void displayNameChanged();
  void labelChanged();
  void imapHostChanged();
  void imapPortChanged();
  void smtpHostChanged();
  void smtpPortChanged();
  void usernameChanged();
  void emailErrorChanged();
  void passwordErrorChanged();
  void stageChanged();
  void isDiscoveringChanged();
  void discoveredChanged();
  void mailboxElsewhereChanged();
  void microsoftIsPersonalChanged();
  void failureChanged();
  void isSigningInWithMicrosoftChanged();

 protected:
  // For the Microsoft path.
  struct MailboxElsewhere {
    std::string address;
    Provider provider = Provider::imap;
    bool operator==(const MailboxElsewhere&) const = default;
  };
  void setMailboxElsewhere(std::optional<MailboxElsewhere> mailbox);
  void setMicrosoftIsPersonal(bool personal);
  void setMicrosoftSignIn(std::unique_ptr<SignInWindow> window);

 private:
  void setEmailError(std::optional<QString> error);
  void setPasswordError(std::optional<QString> error);
  void setStage(std::optional<ConnectStage> stage);
  void setIsDiscovering(bool discovering);
  void setDiscovered(std::optional<ServerDiscovery::Settings> settings);
  void setFailure(std::optional<ConnectFailure> failure, std::optional<ConnectStage> failedStage);
  void setIsSigningInWithMicrosoft(bool signingIn);

  // Main-thread ends of the workers' results.
  void finishDiscovery(int identity, const std::stop_token& cancelled, const QString& address,
                       const std::optional<ServerDiscovery::Settings>& result);
  void reportStage(int identity, ConnectStage stage);
  void finishAttempt(int identity, const std::stop_token& cancelled, const Account& account,
                     const std::string& secret, const std::exception_ptr& error, const AddAccount& addAccount);
  // The test of `account` with `secret` on a worker, its stage reports
  // applied while `identity` is current; `done` gets the outcome on the main
  // thread unless the model is gone.
  using TestDone = std::function<void(SetupFlow& self, const std::stop_token& cancelled, const std::exception_ptr& error)>;
  void startTest(int identity, const std::stop_source& stop, const Account& account, const std::string& secret,
                 TestDone done);
  void finishMicrosoftSignIn(int identity, const std::stop_token& cancelled,
                             const std::optional<MicrosoftOAuth::Tokens>& tokens, const std::exception_ptr& error,
                             const AddAccount& addAccount);
  void handOverMicrosoftAccount(int identity, const std::stop_token& cancelled, const Account& account,
                                const MicrosoftOAuth::Tokens& tokens, const AddAccount& addAccount);
  // AppModel::addAccount on a model held weakly.
  static AddAccount addingTo(AppModel* model);

  std::shared_ptr<const Environment> environment_;

  Step step_;
  QString email_;
  Provider provider_ = Provider::gmail;
  bool providerWasChosen_ = false;
  QString password_;
  QString displayName_;
  QString label_;
  QString imapHost_;
  QString imapPort_ = QStringLiteral("993");
  QString smtpHost_;
  QString smtpPort_ = QStringLiteral("465");
  QString username_;
  std::optional<QString> emailError_;
  std::optional<QString> passwordError_;
  std::optional<ConnectStage> stage_;
  bool isDiscovering_ = false;
  std::optional<ServerDiscovery::Settings> discovered_;
  std::optional<std::stop_source> discovery_;  // the running lookup
  std::optional<MailboxElsewhere> mailboxElsewhere_;
  bool microsoftIsPersonal_ = true;
  std::optional<ConnectFailure> failure_;
  std::optional<ConnectStage> failedStage_;
  bool isSigningInWithMicrosoft_ = false;
  std::optional<std::stop_source> attempt_;  // the running attempt
  int attemptID_ = 0;
  int discoveryID_ = 0;
  std::optional<QString> discoveringAddress_;
  std::unique_ptr<SignInWindow> microsoftSignIn_;
};

}  // namespace quillmere
