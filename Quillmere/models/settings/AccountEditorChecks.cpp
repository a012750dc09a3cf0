// AccountEditorModel: testing the account against its servers, storing it
// afterwards, signing a Microsoft account in again and removing the account.
// None of them stores anything before a test passed.
#include <QCoreApplication>

#include "base/ASCII.h"
#include "engine/ConnectFailure.h"
#include "engine/MailEngine.h"
#include "engine/MicrosoftTokens.h"
#include "engine/UserMessage.h"
#include "models/app/AppModel.h"
#include "models/base/Background.h"
#include "models/settings/AccountEditorModel.h"
#include "platform/Keychain.h"

namespace quillmere {
namespace {

void noStages(ConnectStage) {}

bool isCancelledSignIn(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const MicrosoftOAuth::Failure& failure) {
    return failure.kind() == MicrosoftOAuth::Failure::Kind::cancelled;
  } catch (...) {
    return false;
  }
}

}  // namespace

AccountEditorModel::Environment AccountEditorModel::Environment::standard() {
  Environment environment;
  environment.background = [](std::function<void()> work) { Background::start(std::move(work)); };
  environment.post = [](std::function<void()> task) {
    if (auto* application = QCoreApplication::instance())
      QMetaObject::invokeMethod(application, std::move(task), Qt::QueuedConnection);
  };
  environment.storedPassword = [](const std::string& accountID) { return Keychain::password(accountID); };
  environment.accessToken = [](const Account& account) { return MicrosoftTokens::shared().accessToken(account); };
  environment.verify = &MailEngine::verify;
  environment.update = [](AppModel& app, const Account& account, const std::optional<std::string>& secret) {
    if (const auto& engine = app.engine()) engine->update(account, secret);
  };
  environment.makeMicrosoftSignIn = [] { return std::make_unique<MicrosoftSignIn>(); };
  environment.rememberTokens = [](const MicrosoftOAuth::Tokens& tokens, const std::string& accountID) {
    MicrosoftTokens::shared().remember(tokens, accountID);
  };
  return environment;
}

AccountEditorModel::~AccountEditorModel() { close(); }

void AccountEditorModel::close() {
  closed_ = true;
  identitySave_.reset();
  // A code that comes back from Microsoft's page now is never exchanged.
  stop_.request_stop();
  if (signIn_) {
    signIn_->cancel();
    signIn_.reset();
  }
}

std::string AccountEditorModel::failureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ConnectFailure& failure) {
    switch (failure.kind()) {
      case ConnectFailure::Kind::unreachable: return "Couldn't reach " + failure.text() + ".";
      case ConnectFailure::Kind::rejected: return kRejected;
      case ConnectFailure::Kind::sendingFailed: return "Reading works, sending failed: " + failure.text();
      case ConnectFailure::Kind::other: return failure.text();
    }
  } catch (...) {
    // Not a connection failure: the user message below describes it.
  }
  return userMessage(error);
}

void AccountEditorModel::setCheck(CheckState check) {
  if (check == check_) return;
  check_ = std::move(check);
  Q_EMIT changed();
}

void AccountEditorModel::inBackground(std::function<void()> work, std::function<void(std::exception_ptr)> done) {
  environment_->background([environment = environment_, self = QPointer<AccountEditorModel>(this),
                            work = std::move(work), done = std::move(done)] {
    std::exception_ptr error;
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    environment->post([self, done, error] {
      if (self && !self->closed_) done(error);
    });
  });
}

void AccountEditorModel::checkAndSave() {
  if (newPassword_.isEmpty()) return;
  checkConnection(newPassword_.toStdString(), true);
}

void AccountEditorModel::checkConnection(const std::optional<std::string>& password, bool save) {
  if (isChecking() || closed_) return;
  const bool microsoft = isMicrosoft();
  if (!password && !microsoft && !environment_->storedPassword(account_.id)) {
    setCheck(CheckState::failed(kNoStoredPassword));
    return;
  }
  setCheck({CheckState::Kind::checking, {}});
  // Later edits of the form do not change what is tested.
  const Account snapshot = account_;
  inBackground(
      [environment = environment_, snapshot, password, microsoft] {
        std::string secret;
        if (microsoft) {
          secret = environment->accessToken(snapshot);
        } else {
          // The item may have gone since it was looked at: the servers then
          // refuse the empty password.
          secret = password ? *password : environment->storedPassword(snapshot.id).value_or("");
        }
        environment->verify(snapshot, secret, noStages);
      },
      [this, snapshot, password, save](std::exception_ptr error) { finishCheck(snapshot, password, save, error); });
}

void AccountEditorModel::finishCheck(const Account& tested, const std::optional<std::string>& password, bool save,
                                     const std::exception_ptr& error) {
  if (error) {
    // An open password field keeps what was typed.
    setCheck(CheckState::failed(failureText(error)));
    return;
  }
  if (!save) {
    setCheck(CheckState::ok(kConnectionWorks));
  } else if (this->save(password, tested)) {
    setCheck(CheckState::ok(kConnectedAndSaved));
  }
  if (password) setShowsPassword(false);
}

// Stores the server fields that were tested, not those of the form now:
// edits made while the test ran stay in the form (and keep "Save and
// Reconnect" enabled) until they are tested in turn. The identity fields
// are taken as they stand, so that a label typed meanwhile is not undone.
bool AccountEditorModel::save(const std::optional<std::string>& password, const Account& tested) {
  if (!app_) return true;
  Account stored = account_;
  stored.username = tested.username;
  stored.imapHost = tested.imapHost;
  stored.imapPort = tested.imapPort;
  stored.imapSecurity = tested.imapSecurity;
  stored.smtpHost = tested.smtpHost;
  stored.smtpPort = tested.smtpPort;
  stored.smtpSecurity = tested.smtpSecurity;
  try {
    environment_->update(*app_, stored, password);
  } catch (...) {
    setCheck(CheckState::failed(userMessage(std::current_exception())));
    return false;
  }
  identitySaved(true);  // stored with the servers, as they stand
  return true;
}

void AccountEditorModel::signInAgain() {
  if (isChecking() || closed_ || !isMicrosoft()) return;
  setCheck({CheckState::Kind::checking, {}});
  const Account snapshot = account_;
  signIn_ = environment_->makeMicrosoftSignIn();
  signIn_->signIn(snapshot.address, stop_.get_token(),
                  [self = QPointer<AccountEditorModel>(this), snapshot](std::optional<MicrosoftOAuth::Tokens> tokens,
                                                                        std::exception_ptr error) {
                    if (self && !self->closed_) self->signedIn(snapshot, std::move(tokens), std::move(error));
                  });
}

void AccountEditorModel::signedIn(const Account& tested, std::optional<MicrosoftOAuth::Tokens> tokens,
                                  std::exception_ptr error) {
  signIn_.reset();
  if (!error && !tokens) error = std::make_exception_ptr(MicrosoftOAuth::Failure::cancelled());
  if (error) {
    finishSignIn(tested, {}, error);
    return;
  }
  if (tokens->email && *tokens->email != asciiLowercased(tested.address)) {
    // Another Microsoft account: its tokens are dropped unremembered.
    setCheck(CheckState::failed("You signed in as " + *tokens->email + ". Sign in as " + tested.address + "."));
    return;
  }
  const MicrosoftOAuth::Tokens signedIn = *tokens;
  inBackground([environment = environment_, tested, signedIn] {
    environment->verify(tested, signedIn.accessToken, noStages);
  },
               [this, tested, signedIn](std::exception_ptr error) { finishSignIn(tested, signedIn, error); });
}

void AccountEditorModel::finishSignIn(const Account& tested, const MicrosoftOAuth::Tokens& tokens,
                                      const std::exception_ptr& error) {
  if (error) {
    // Closing Microsoft's window is no failure: the editor goes back to rest.
    setCheck(isCancelledSignIn(error) ? CheckState{} : CheckState::failed(userMessage(error)));
    return;
  }
  environment_->rememberTokens(tokens, tested.id);
  if (save(tokens.refreshToken, tested)) setCheck(CheckState::ok(kSignedIn));
}

void AccountEditorModel::removeAccount() {
  setConfirmsRemoval(false);
  if (!app_) return;
  // Without an engine (demo mode) the account stays, and so does its form.
  if (app_->engine()) {
    close();
    setCheck({});
  }
  app_->removeAccount(account_.id);
}

}  // namespace quillmere
