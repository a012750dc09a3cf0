/*
 * Runs one sign-in from the request through the browser window and the code exchange to the
 * caller's callback. signIn() stores the callback and opens the window; each way the wait can end
 * then goes through finish(), which takes the callback out so that only the first ending counts.
 * Outcomes are posted to the main thread, never delivered from inside signIn() or cancel(). The
 * environment is shared with the queued and background work, which can therefore finish after the
 * object is gone.
 */
#include "models/setup/MicrosoftSignIn.h"

#include <QCoreApplication>
#include <QPointer>

#include "model/Error.h"
#include "model/UUID.h"
#include "models/base/Background.h"

namespace quillmere {
namespace {

// Created on first use and returned by reference, so setStandardWindow() can replace it in place.
// Until then the factory is empty.
SignInWebWindow::Factory& standardWindow() {
  static SignInWebWindow::Factory factory;
  return factory;
}

}  // namespace

MicrosoftSignIn::Environment MicrosoftSignIn::Environment::standard() {
  Environment environment;
  environment.request = [](const std::optional<std::string>& loginHint) { return MicrosoftOAuth::request(loginHint); };
  environment.exchange = [](const MicrosoftOAuth::Request& request, const std::string& callback, std::stop_token stop) {
    return MicrosoftOAuth::finish(request, callback, MicrosoftOAuth::Configuration::standard(), std::move(stop));
  };
  environment.background = [](std::function<void()> work) { Background::start(std::move(work)); };
  environment.post = [](std::function<void()> task) {
    // Without an application object there is no event loop to queue on, and the task is dropped.
    if (auto* application = QCoreApplication::instance())
      QMetaObject::invokeMethod(application, std::move(task), Qt::QueuedConnection);
  };
  environment.openWindow = [](const QUrl& url, const QString& callbackScheme, SignInWebWindow::Completion completion) {
    const auto& factory = standardWindow();
    // An empty factory yields no window, which signIn() reports as kCouldNotOpenMessage.
    return factory ? factory(url, callbackScheme, std::move(completion)) : nullptr;
  };
  return environment;
}

void MicrosoftSignIn::setStandardWindow(SignInWebWindow::Factory factory) { standardWindow() = std::move(factory); }

MicrosoftSignIn::MicrosoftSignIn(QObject* parent) : MicrosoftSignIn(Environment::standard(), parent) {}

MicrosoftSignIn::MicrosoftSignIn(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::make_shared<const Environment>(std::move(environment))) {}

// A caller that drops the object while the window is open has gone away:
// the window closes and nobody is told.
MicrosoftSignIn::~MicrosoftSignIn() {
  if (session_) session_->cancel();
}

void MicrosoftSignIn::signIn(const std::optional<std::string>& loginHint, std::stop_token stop, Done done) {
  // A second call while one is waiting would overwrite the first caller's callback, and that
  // caller would never hear back.
  Q_ASSERT(!pending_);
  pending_ = std::move(done);
  stop_ = std::move(stop);
  try {
    request_ = environment_->request(loginHint);
  } catch (...) {
    finish(std::nullopt, std::current_exception());
    return;
  }
  // The window reports through a queued call that finds this object, if it
  // still exists, through a guarded pointer.
  auto completion = [environment = environment_, self = QPointer<MicrosoftSignIn>(this)](
                        const SignInWebWindow::Outcome& outcome) {
    // Queued because finish() destroys the window, which must not happen inside the window's own
    // callback. The outcome is copied, as the reference ends with that callback.
    environment->post([self, outcome] {
      if (self) self->windowEnded(outcome);
    });
  };
  session_ = environment_->openWindow(QUrl(QString::fromStdString(request_->url)),
                                      QString::fromLatin1(MicrosoftOAuth::kCallbackScheme), std::move(completion));
  if (!session_ || !session_->start()) {
    session_.reset();
    finish(std::nullopt, std::make_exception_ptr(MicrosoftOAuth::Failure::refused(kCouldNotOpenMessage)));
  }
}

void MicrosoftSignIn::cancel() {
  if (session_) session_->cancel();
  session_.reset();
  // Does nothing when no caller is waiting. A completion already queued by the closing window
  // later meets the same check and is ignored.
  finish(std::nullopt, std::make_exception_ptr(MicrosoftOAuth::Failure::cancelled()));
}

void MicrosoftSignIn::windowEnded(const SignInWebWindow::Outcome& outcome) {
  if (outcome.callback) {
    finish(outcome.callback, nullptr);
  } else if (outcome.userCancelled) {
    finish(std::nullopt, std::make_exception_ptr(MicrosoftOAuth::Failure::cancelled()));
  } else {
    const std::string text = outcome.error ? outcome.error->toStdString() : std::string(kDidNotFinishMessage);
    finish(std::nullopt, std::make_exception_ptr(MicrosoftOAuth::Failure::refused(text)));
  }
}

void MicrosoftSignIn::finish(std::optional<QUrl> callback, std::exception_ptr error) {
  if (!pending_) return;
  // Emptied before anything else happens, so isWaiting() turns false at once and later endings
  // return above. From here on cancel() has no effect on the outcome; only the stop token can
  // still reach the exchange.
  Done done = std::move(pending_);
  pending_ = nullptr;
  if (error) {
    deliver(std::move(done), std::nullopt, error);
    return;
  }
  session_.reset();
  // Last look before the code is spent: a caller who has stopped gets CancelledError and no
  // exchange is started.
  if (stop_.stop_requested()) {
    deliver(std::move(done), std::nullopt, std::make_exception_ptr(CancelledError()));
    return;
  }
  // The exchange owns copies of all it needs, so it may outlive this object.
  environment_->background([environment = environment_, request = *request_,
                            url = callback->toString(QUrl::FullyEncoded).toStdString(), stop = stop_,
                            done = std::move(done)]() mutable {
    std::optional<MicrosoftOAuth::Tokens> tokens;
    std::exception_ptr failure;
    try {
      tokens = environment->exchange(request, url, stop);
    } catch (...) {
      // Carried to the main thread as a value, because an exception must not leave the worker.
      failure = std::current_exception();
    }
    environment->post([done = std::move(done), tokens = std::move(tokens), failure] { done(tokens, failure); });
  });
}

void MicrosoftSignIn::deliver(Done done, std::optional<MicrosoftOAuth::Tokens> tokens, std::exception_ptr error) {
  environment_->post([done = std::move(done), tokens = std::move(tokens), error] { done(tokens, error); });
}

// An empty label becomes "Outlook" and an empty display name falls back to the name in the tokens,
// then to nothing. The address doubles as the username, and the kind of account decides the SMTP
// host.
Account MicrosoftSignIn::account(const MicrosoftOAuth::Tokens& tokens, const std::string& address,
                                 const std::string& displayName, const std::string& label) {
  return Account::make(UUID::random().uuidString(), label.empty() ? "Outlook" : label, address,
                       displayName.empty() ? tokens.name.value_or("") : displayName, Provider::outlook, 0, kIMAPHost,
                       993, ConnectionSecurity::tls, tokens.isPersonal ? kPersonalSMTPHost : kWorkSMTPHost, 587,
                       ConnectionSecurity::startTLS, address, AuthKind::microsoftOAuth, "");
}

}  // namespace quillmere
