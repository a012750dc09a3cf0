// SetupFlow: the connection attempt, the account it tests and the stage rows,
// and the Microsoft path that tests an account signed in on Microsoft's page.
#include <QChar>

#include <cstdint>

#include "base/WholeNumber.h"
#include "engine/UserMessage.h"
#include "model/Error.h"
#include "model/ProviderPreset.h"
#include "model/UUID.h"
#include "models/app/AppModel.h"
#include "models/setup/SetupFlow.h"

namespace quillmere {
namespace {

// Spaces and tabs removed at both ends.
std::string trimmedField(const QString& text) {
  // Both ends move inwards and stop when they meet, so a field of blanks gives an empty string and
  // "  imap.own.example " gives "imap.own.example". Line breaks and other white space are kept.
  qsizetype begin = 0, end = text.size();
  auto blank = [&](qsizetype at) { return text[at] == QLatin1Char(' ') || text[at] == QLatin1Char('\t'); };
  while (begin < end && blank(begin)) ++begin;
  while (end > begin && blank(end - 1)) --end;
  return text.mid(begin, end - begin).toStdString();
}

// A port field: ASCII decimal with an optional sign; `fallback` for
// anything else, a number too large for a port field included.
int portNumber(const QString& text, int fallback) {
  auto value = wholeNumber(text.toStdString());
  // The bounds keep the cast below within int: 2147483648 gives `fallback`.
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return fallback;
  return static_cast<int>(*value);
}

// A local bridge: the only hosts a password may reach unencrypted.
bool isLoopbackHost(const std::string& host) { return host == "localhost" || host == "127.0.0.1" || host == "::1"; }

// One side of a discovery result, so that security() can apply the same rule to IMAP and SMTP.
struct FoundServer {
  std::string host;
  int port = 0;
  ConnectionSecurity security = ConnectionSecurity::tls;
};

// One side's security: plain for a local bridge; what discovery found for
// this very server and port, unless that is plain; else `rule`.
ConnectionSecurity security(const std::string& host, int port, const std::optional<FoundServer>& found,
                            ConnectionSecurity rule) {
  if (isLoopbackHost(host)) return ConnectionSecurity::plain;
  // Host and port must both match what discovery found. Once the user edits either one, the
  // finding no longer describes that server and `rule` decides.
  if (found && found->host == host && found->port == port && found->security != ConnectionSecurity::plain)
    return found->security;
  return rule;
}

}  // namespace

// Builds the account from the form as it stands now, with a new id per call; connect() therefore
// calls it once and passes that same account to the test and to the store.
Account SetupFlow::makeAccount() const {
  const std::string imapHost = trimmedField(imapHost_);
  const std::string smtpHost = trimmedField(smtpHost_);
  const int imapPort = portNumber(imapPort_, 993);
  const int smtpPort = portNumber(smtpPort_, 465);
  std::optional<FoundServer> foundIMAP, foundSMTP;
  if (discovered_) {
    foundIMAP = FoundServer{discovered_->imapHost, discovered_->imapPort, discovered_->imapSecurity};
    foundSMTP = FoundServer{discovered_->smtpHost, discovered_->smtpPort, discovered_->smtpSecurity};
  }
  const auto preset = ProviderPreset::preset(provider_);
  // Port 143 starts unencrypted and upgrades, so it gets STARTTLS; another port, such as 993, gets
  // TLS from the first byte.
  const ConnectionSecurity imapRule = imapPort == 143 ? ConnectionSecurity::startTLS : ConnectionSecurity::tls;
  // A provider with a preset uses the preset's security whatever the port field says. Without one
  // the port decides: 465 gives TLS, 587 and others give STARTTLS.
  const ConnectionSecurity smtpRule = preset            ? preset->smtpSecurity
                                      : smtpPort == 465 ? ConnectionSecurity::tls
                                                        : ConnectionSecurity::startTLS;

  std::string name = label_.isEmpty() ? std::string(quillmere::displayName(provider_)) : label_.toStdString();
  return Account::make(
      UUID::random().uuidString(), std::move(name), trimmedAddress().toStdString(), trimmedField(displayName_),
      provider_, 0, imapHost, imapPort, security(imapHost, imapPort, foundIMAP, imapRule), smtpHost, smtpPort,
      security(smtpHost, smtpPort, foundSMTP, smtpRule), trimmedField(username_), AuthKind::password, "");
}

void SetupFlow::connect(AddAccount addAccount) {
  QString secret = password_;
  // App passwords are shown in groups of four, so "abcd efgh ijkl mnop" becomes sixteen characters
  // without gaps. For other providers a space may be part of the password and is kept.
  if (provider_ == Provider::gmail) secret.removeIf([](QChar c) { return c.isSpace(); });
  // Checked before anything is cancelled or cleared, so an empty password only sets the message
  // and leaves the user on the same page.
  if (secret.isEmpty()) {
    setPasswordError(provider_ == Provider::imap ? QStringLiteral("Enter the password for this mailbox.")
                                                 : QStringLiteral("Paste the app password you just created."));
    return;
  }
  cancelAttempt();
  setPasswordError(std::nullopt);
  setFailure(std::nullopt, std::nullopt);
  setStage(ConnectStage::reaching);
  setStep(Step::connecting);

  const Account account = makeAccount();
  // Read after cancelAttempt(), which raises the number. An earlier value would make this attempt
  // look outdated and its result would be dropped.
  const int identity = attemptID_;
  std::stop_source stop;
  // Copies of a stop source share one state, so a stop requested through attempt_ is also seen by
  // the token that the result is checked against.
  attempt_ = stop;
  startTest(identity, stop, account, secret.toStdString(),
            [identity, account, secret = secret.toStdString(), addAccount = std::move(addAccount)](
                SetupFlow& self, const std::stop_token& cancelled, const std::exception_ptr& error) {
              self.finishAttempt(identity, cancelled, account, secret, error, addAccount);
            });
}

// Checks the account on a worker and calls `done` on the main thread, with a null error for
// success. If the flow is gone by then, `done` is not called. It does not judge whether the
// attempt is still wanted; that is up to `done`, with the identity and the token.
void SetupFlow::startTest(int identity, const std::stop_source& stop, const Account& account, const std::string& secret,
                          TestDone done) {
  // The worker keeps the environment and its own copies alive; the model is
  // reached only on the main thread, through the QPointer.
  environment_->background([environment = environment_, self = QPointer<SetupFlow>(this), identity, stop, account,
                            secret, done = std::move(done)] {
    std::exception_ptr error;
    try {
      environment->verify(account, secret, [&](ConnectStage stage) {
        // Stages travel through the same queue as the result, and they are posted before it.
        environment->post([self, identity, stage] {
          if (self) self->reportStage(identity, stage);
        });
      });
    } catch (...) {
      error = std::current_exception();
    }
    // The token is read when the callback runs, so a stop requested while the result was queued
    // still counts.
    environment->post([self, stop, error, done] {
      if (self) done(*self, stop.get_token(), error);
    });
  });
}

void SetupFlow::connect(AppModel* model) { connect(addingTo(model)); }

SetupFlow::AddAccount SetupFlow::addingTo(AppModel* model) {
  return [model = QPointer<AppModel>(model)](const Account& account, const std::string& secret) {
    // The application model outlives its windows; without it there is no
    // database left to store the account in.
    if (!model) throw ConnectFailure::other("Quillmere could not open its mail database.");
    model->addAccount(account, secret);
  };
}

void SetupFlow::reportStage(int identity, ConnectStage stage) {
  // Drops reports from a replaced attempt, reports after a failure, which would move the stage
  // from under it, and reports that arrive once the user has left the page.
  if (identity != attemptID_ || failure_ || step_ != Step::connecting) return;
  setStage(stage);
}

void SetupFlow::finishAttempt(int identity, const std::stop_token& cancelled, const Account& account,
                              const std::string& secret, const std::exception_ptr& error,
                              const AddAccount& addAccount) {
  // A lambda because it is asked twice: adding the account below runs outside code, after which
  // the attempt may no longer be the current one.
  auto current = [&] { return identity == attemptID_ && !cancelled.stop_requested(); };
  if (!current()) return;
  attempt_.reset();
  if (error) {
    fail(error);
    return;
  }
  try {
    // Reached only after a successful check, so a failed attempt stores nothing. An error from
    // storing is shown like one from the check.
    addAccount(account, secret);
  } catch (...) {
    if (current()) fail(std::current_exception());
    return;
  }
  setStep(Step::done);
}

// Decides which row shows the failure. The kind of failure goes before the last reported stage: a
// rejected sign-in marks the sign-in row even if only `reaching` had been reported. Kind `other`
// and foreign exceptions stay with the stage reached, or with `folders` when there was none.
void SetupFlow::fail(const std::exception_ptr& error) {
  const ConnectStage reached = stage_.value_or(ConnectStage::folders);
  try {
    std::rethrow_exception(error);
  } catch (const ConnectFailure& failure) {
    ConnectStage failedStage = reached;
    switch (failure.kind()) {
      case ConnectFailure::Kind::unreachable: failedStage = ConnectStage::reaching; break;
      case ConnectFailure::Kind::rejected: failedStage = ConnectStage::signingIn; break;
      case ConnectFailure::Kind::sendingFailed: failedStage = ConnectStage::sending; break;
      case ConnectFailure::Kind::other: break;
    }
    setFailure(failure, failedStage);
  } catch (...) {
    setFailure(ConnectFailure::other(userMessage(std::current_exception())), reached);
  }
}

void SetupFlow::cancelAttempt() {
  if (attempt_) attempt_->request_stop();
  attempt_.reset();
  // Makes results already in the queue outdated, since each of them carries the number it was
  // started with. This is raised before the sign-in is cancelled, so the `cancelled` outcome that
  // follows is ignored as well.
  ++attemptID_;
  if (microsoftSignIn_) {
    microsoftSignIn_->cancel();
    microsoftSignIn_.reset();
  }
  setIsSigningInWithMicrosoft(false);
}

void SetupFlow::editDetails() {
  cancelAttempt();
  setFailure(std::nullopt, std::nullopt);
  setStage(std::nullopt);
  setStep(Step::credentials);
}

// Compares a row with the stage the attempt is at, or the one it failed at, and so relies on
// ConnectStage being declared in the order the stages run. After a failure at `signingIn`,
// `reaching` is done, `signingIn` failed, and `folders` and `sending` are waiting.
SetupFlow::StageState SetupFlow::stageState(ConnectStage row) const {
  std::optional<ConnectStage> reference = failure_ && failedStage_ ? failedStage_ : stage_;
  if (!reference) return StageState::waiting;
  // A finished setup shows each row as done, even those beyond the last stage that was reported.
  if (!failure_ && step_ == Step::done) return StageState::done;
  if (row < *reference) return StageState::done;
  if (row > *reference) return StageState::waiting;
  return failure_ ? StageState::failed : StageState::active;
}

// For callers that hold the stage as a number; one that names no stage counts as waiting.
SetupFlow::StageState SetupFlow::stageState(int stage) const {
  auto row = connectStage(stage);
  return row ? stageState(*row) : StageState::waiting;
}

// --- The Microsoft path.

void SetupFlow::signInWithMicrosoft(AppModel* model) { signInWithMicrosoft(addingTo(model)); }

void SetupFlow::signInWithMicrosoft(AddAccount addAccount) {
  // A second click while the window is open must not close it and start over.
  if (isSigningInWithMicrosoft_) return;
  cancelAttempt();
  setPasswordError(std::nullopt);
  setMailboxElsewhere(std::nullopt);
  setFailure(std::nullopt, std::nullopt);

  const int identity = attemptID_;
  std::stop_source stop;
  attempt_ = stop;
  auto session = environment_->makeMicrosoftSignIn();
  // The session moves into the flow on the next line, so a plain pointer is kept for the call
  // below. The flow owns it before signIn() runs, which lets cancelAttempt() reach it from the
  // start.
  SignInWindow* signIn = session.get();
  setMicrosoftSignIn(std::move(session));
  setIsSigningInWithMicrosoft(true);
  signIn->signIn(trimmedAddress().toStdString(), stop.get_token(),
                 [self = QPointer<SetupFlow>(this), identity, stop, addAccount = std::move(addAccount)](
                     std::optional<MicrosoftOAuth::Tokens> tokens, std::exception_ptr error) {
                   if (self) self->finishMicrosoftSignIn(identity, stop.get_token(), tokens, error, addAccount);
                 });
}

void SetupFlow::finishMicrosoftSignIn(int identity, const std::stop_token& cancelled,
                                      const std::optional<MicrosoftOAuth::Tokens>& tokens,
                                      const std::exception_ptr& error, const AddAccount& addAccount) {
  if (identity != attemptID_) return;
  if (error) {
    setMicrosoftSignIn(nullptr);
    setIsSigningInWithMicrosoft(false);
    attempt_.reset();
    try {
      std::rethrow_exception(error);
    } catch (const MicrosoftOAuth::Failure& failure) {
      // The user closed the window on purpose, so the page returns to its idle state without a
      // message.
      if (failure.kind() == MicrosoftOAuth::Failure::Kind::cancelled) return;
    } catch (...) {
      // Any other failure: its user message is the password error below.
    }
    if (!cancelled.stop_requested()) setPasswordError(QString::fromStdString(userMessage(error)));
    return;
  }
  if (cancelled.stop_requested()) return;
  setMicrosoftSignIn(nullptr);
  setIsSigningInWithMicrosoft(false);

  // The address Microsoft reports goes before the typed one, because the user may have signed in
  // with another account.
  const std::string address = tokens->email.value_or(trimmedAddress().toStdString());
  setMicrosoftIsPersonal(tokens->isPersonal);
  if (const Provider provider = ProviderPreset::provider(address); tokens->isPersonal && provider != Provider::outlook) {
    // The tokens go unused: this Microsoft account's mail lives elsewhere.
    attempt_.reset();
    setMailboxElsewhere(MailboxElsewhere{address, provider});
    return;
  }
  setMailboxElsewhere(std::nullopt);
  setEmail(QString::fromStdString(address));
  const Account account = MicrosoftSignIn::account(*tokens, address, trimmedField(displayName_), label_.toStdString());
  setStage(ConnectStage::reaching);
  setStep(Step::connecting);

  // The check signs in with the access token, while the refresh token is what gets stored with the
  // account in the end. The attempt keeps the identity and stop source of the sign-in, so one
  // cancel covers both parts.
  startTest(identity, *attempt_, account, tokens->accessToken,
            [identity, account, tokens = *tokens, addAccount](SetupFlow& self, const std::stop_token& stopped,
                                                              const std::exception_ptr& failure) {
              if (failure) {
                // The secret can stay empty, because finishAttempt() doesn't use it when there is
                // an error.
                self.finishAttempt(identity, stopped, account, {}, failure, addAccount);
                return;
              }
              // Asked before the tokens are cached, so a replaced attempt leaves nothing behind to
              // clean up.
              if (identity != self.attemptID_ || stopped.stop_requested()) return;
              // The token cache is shared with the engine's sessions: it is
              // filled off the main thread and the hand-over comes back here.
              self.environment_->background([environment = self.environment_, self = QPointer<SetupFlow>(&self),
                                             identity, stop = stopped, account, tokens, addAccount] {
                // Comes before the hand-over, so the tokens are already cached under the account's
                // id when the account is added.
                environment->rememberTokens(tokens, account.id);
                environment->post([environment, self, identity, stop, account, tokens, addAccount] {
                  if (self) {
                    self->handOverMicrosoftAccount(identity, stop, account, tokens, addAccount);
                  } else {
                    // The flow went away while the tokens were being cached. No account will be
                    // added for them, so the entry is taken out again.
                    environment->forgetTokens(account.id);
                  }
                });
              });
            });
}

void SetupFlow::handOverMicrosoftAccount(int identity, const std::stop_token& cancelled, const Account& account,
                                         const MicrosoftOAuth::Tokens& tokens, const AddAccount& addAccount) {
  // The user may have cancelled between caching and this call. finishAttempt() would only return
  // in that case and leave the tokens cached for an account that was never added.
  if (identity != attemptID_ || cancelled.stop_requested()) {
    environment_->forgetTokens(account.id);
    return;
  }
  finishAttempt(identity, cancelled, account, tokens.refreshToken, nullptr, addAccount);
}

void SetupFlow::useMailboxElsewhere() {
  if (!mailboxElsewhere_) return;
  // A copy, so both fields stay readable whatever the setters below do to the member.
  const MailboxElsewhere mailbox = *mailboxElsewhere_;
  setEmail(QString::fromStdString(mailbox.address));
  setProvider(mailbox.provider);
  // Marks the provider as picked by hand, just as choosing its tile on the address page would,
  // before the address is submitted again.
  setProviderWasChosen(true);
  setMailboxElsewhere(std::nullopt);
  submitAddress();
}

}  // namespace quillmere
