// SetupFlow: the connection attempt, the account it tests and the stage rows.
#include <QChar>

#include <cstdint>

#include "base/WholeNumber.h"
#include "engine/UserMessage.h"
#include "model/ProviderPreset.h"
#include "model/UUID.h"
#include "models/SetupFlow.h"

namespace quillmere {
namespace {

// Spaces and tabs removed at both ends.
std::string trimmedField(const QString& text) {
  // Both ends move inwards until they meet a character that is not blank. A field of blanks alone
  // ends with begin equal to end and gives an empty string.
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
  // The range is checked before the narrowing cast: 4294967439 would otherwise wrap round to port
  // 143.
  if (!value || *value < INT32_MIN || *value > INT32_MAX) return fallback;
  return static_cast<int>(*value);
}

// A local bridge: the only hosts a password may reach unencrypted.
bool isLoopbackHost(const std::string& host) { return host == "localhost" || host == "127.0.0.1" || host == "::1"; }

// What discovery reported for one side, incoming or outgoing, so that security() can treat both
// alike.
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
  // Host and port must both match, so a finding stops counting once the user edits either. If
  // discovery found port 143 and the field now says 993, the rule decides.
  if (found && found->host == host && found->port == port && found->security != ConnectionSecurity::plain)
    return found->security;
  return rule;
}

}  // namespace

// Each call draws a new identifier, so an attempt builds its account once and carries that same
// one from the check to the store.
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
  // Without a finding, port 143 means STARTTLS and any other incoming port TLS. For sending, a
  // preset decides whatever the port; without one, 465 means TLS and, say, 587 STARTTLS.
  const ConnectionSecurity imapRule = imapPort == 143 ? ConnectionSecurity::startTLS : ConnectionSecurity::tls;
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
  // Google shows app passwords in groups parted by spaces, which often come along when pasted.
  // They go before the empty check, so a field of spaces counts as empty.
  if (provider_ == Provider::gmail) secret.removeIf([](QChar c) { return c.isSpace(); });
  if (secret.isEmpty()) {
    setPasswordError(provider_ == Provider::imap ? QStringLiteral("Enter the password for this mailbox.")
                                                 : QStringLiteral("Paste the app password you just created."));
    return;
  }
  // This must come before attemptID_ is read below: it stops a running attempt and raises the
  // number, so the new attempt gets one of its own.
  cancelAttempt();
  setPasswordError(std::nullopt);
  setFailure(std::nullopt, std::nullopt);
  setStage(ConnectStage::reaching);
  setStep(Step::connecting);

  // Built on the calling thread, so the worker has a finished copy and never reads the form's
  // fields.
  const Account account = makeAccount();
  const int identity = attemptID_;
  // Copies of a stop source share one state, so a stop requested through attempt_ is seen by the
  // copy the worker carries.
  std::stop_source stop;
  attempt_ = stop;
  // The worker keeps the environment and its own copies alive; the model is
  // reached only on the main thread, through the QPointer.
  environment_->background([environment = environment_, self = QPointer<SetupFlow>(this), identity, stop, account,
                            secret = secret.toStdString(), addAccount = std::move(addAccount)] {
    std::exception_ptr error;
    try {
      environment->verify(account, secret, [&](ConnectStage stage) {
        environment->post([self, identity, stage] {
          if (self) self->reportStage(identity, stage);
        });
      });
    } catch (...) {
      // An exception cannot leave the worker by itself, so it travels to the main thread as a
      // pointer and is rethrown in fail().
      error = std::current_exception();
    }
    environment->post([self, identity, stop, account, secret, error, addAccount] {
      if (self) self->finishAttempt(identity, stop.get_token(), account, secret, error, addAccount);
    });
  });
}

void SetupFlow::connect(AppModel* model) {
  connect([model = QPointer<AppModel>(model)](const Account& account, const std::string& secret) {
    // The application model outlives its windows; without it there is no
    // database left to store the account in.
    if (!model) throw ConnectFailure::other("Quillmere could not open its mail database.");
    model->addAccount(account, secret);
  });
}

void SetupFlow::reportStage(int identity, ConnectStage stage) {
  // Reports are posted and can arrive late. One from an earlier attempt, or one that comes after a
  // failure or after the step has changed, must not move the rows.
  if (identity != attemptID_ || failure_ || step_ != Step::connecting) return;
  setStage(stage);
}

void SetupFlow::finishAttempt(int identity, const std::stop_token& cancelled, const Account& account,
                              const std::string& secret, const std::exception_ptr& error,
                              const AddAccount& addAccount) {
  // Evaluated afresh at each use, because addAccount may run code that cancels the attempt before
  // it throws.
  auto current = [&] { return identity == attemptID_ && !cancelled.stop_requested(); };
  if (!current()) return;
  attempt_.reset();
  if (error) {
    fail(error);
    return;
  }
  try {
    // Reached only when the check raised no error, so an account that could not connect is not
    // stored.
    addAccount(account, secret);
  } catch (...) {
    if (current()) fail(std::current_exception());
    return;
  }
  setStep(Step::done);
}

void SetupFlow::fail(const std::exception_ptr& error) {
  // The stage shown when the error does not name one itself, with the folder stage standing in if
  // none is set.
  const ConnectStage reached = stage_.value_or(ConnectStage::folders);
  try {
    std::rethrow_exception(error);
  } catch (const ConnectFailure& failure) {
    // The kind of failure outranks the last reported stage: a rejected password marks the sign-in
    // row even if the display was still at reaching the server.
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
  // Results already posted cannot be called back, but they carry the old number. One from attempt
  // 3 finds 4 here and is dropped.
  ++attemptID_;
  if (microsoftSignIn_) {
    microsoftSignIn_->cancel();
    microsoftSignIn_.reset();
  }
  setIsSigningInWithMicrosoft(false);
}

void SetupFlow::editDetails() {
  // Cancelled first, so that a late result cannot put back the failure and stage cleared below.
  cancelAttempt();
  setFailure(std::nullopt, std::nullopt);
  setStage(std::nullopt);
  setStep(Step::credentials);
}

SetupFlow::StageState SetupFlow::stageState(ConnectStage row) const {
  // A failure is shown at its own stage, which may differ from the last one reported.
  std::optional<ConnectStage> reference = failure_ && failedStage_ ? failedStage_ : stage_;
  if (!reference) return StageState::waiting;
  // Comes before the comparisons, because stage_ still holds the last reported stage, whose row
  // would otherwise stay active.
  if (!failure_ && step_ == Step::done) return StageState::done;
  // The comparisons rely on the order in which ConnectStage declares its values: stages before the
  // reference count as done, later ones as waiting.
  if (row < *reference) return StageState::done;
  if (row > *reference) return StageState::waiting;
  return failure_ ? StageState::failed : StageState::active;
}

SetupFlow::StageState SetupFlow::stageState(int stage) const {
  auto row = connectStage(stage);
  // A number that matches no stage reads as waiting.
  return row ? stageState(*row) : StageState::waiting;
}

}  // namespace quillmere
