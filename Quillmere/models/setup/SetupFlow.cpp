// SetupFlow: state, the address step and server discovery.
#include "models/setup/SetupFlow.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QStringList>

#include <cstdlib>

#include "engine/MailEngine.h"
#include "engine/MicrosoftTokens.h"
#include "model/ProviderPreset.h"
#include "models/app/AppModel.h"
#include "models/base/Background.h"

namespace quillmere {
namespace {

// The user's full name: the first comma-separated field of the password
// database's GECOS entry, else $USER.
QString systemFullName() {
  // getpwuid returns null when the user has no entry, and its result lives in storage that later
  // calls may overwrite, so the text is copied into a QString at once. An entry of "Ada
  // Example,Room 1,555" yields "Ada Example"; one with an empty first field falls through to
  // $USER.
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_gecos) {
    QString gecos = QString::fromLocal8Bit(entry->pw_gecos);
    QString name = gecos.section(QLatin1Char(','), 0, 0).trimmed();
    if (!name.isEmpty()) return name;
  }
  // With $USER unset, getenv returns null and fromLocal8Bit turns that into a null QString, so the
  // name is simply empty.
  return QString::fromLocal8Bit(std::getenv("USER"));
}

// The new value is stored before the signal goes out, so a slot that reads the property sees it.
// Returning early on an equal value also ends the echo when a bound field writes back what it was
// just given. T is deduced from both field and value, so the two must have exactly the same type.
template <typename T, typename Signal>
void assign(SetupFlow* flow, T& field, T value, Signal changed) {
  if (field == value) return;
  field = std::move(value);
  (flow->*changed)();
}

}  // namespace

SetupFlow::Environment SetupFlow::Environment::standard() {
  Environment environment;
  environment.background = [](std::function<void()> work) { Background::start(std::move(work)); };
  environment.post = [](std::function<void()> task) {
    // The application object outlives every model; after it is gone there
    // is nobody left to tell.
    if (auto* application = QCoreApplication::instance())
      QMetaObject::invokeMethod(application, std::move(task), Qt::QueuedConnection);
  };
  environment.discover = [](std::string_view email, std::stop_token stop) {
    return ServerDiscovery::discover(email, ServerDiscovery::Environment::standard(), std::move(stop));
  };
  environment.verify = &MailEngine::verify;
  environment.makeMicrosoftSignIn = [] { return std::make_unique<MicrosoftSignIn>(); };
  environment.rememberTokens = [](const MicrosoftOAuth::Tokens& tokens, const std::string& accountID) {
    MicrosoftTokens::shared().remember(tokens, accountID);
  };
  environment.forgetTokens = [](const std::string& accountID) { MicrosoftTokens::shared().forget(accountID); };
  return environment;
}

SetupFlow::SetupFlow(Step step, QObject* parent) : SetupFlow(step, Environment::standard(), parent) {}

SetupFlow* SetupFlow::forWizard(const AppModel& model, bool forSheet, QObject* parent) {
  auto environment = Environment::standard();
  // The lookups are read once, when the flow is created, and kept in the lambda, so a worker
  // calling it has no need to touch the model.
  environment.discover = [lookups = model.serverLookups()](std::string_view email, std::stop_token stop) {
    return ServerDiscovery::discover(email, lookups, std::move(stop));
  };
  return new SetupFlow(forSheet ? Step::address : Step::welcome, std::move(environment), parent);
}

// The environment is shared and const because each worker keeps its own reference to it and may
// still be using it after the flow is destroyed.
SetupFlow::SetupFlow(Step step, Environment environment, QObject* parent)
    : QObject(parent),
      environment_(std::make_shared<const Environment>(std::move(environment))),
      step_(step),
      displayName_(systemFullName()) {}

// Outstanding workers find the model gone through their QPointer; their
// stop requests end a lookup early.
SetupFlow::~SetupFlow() {
  if (discovery_) discovery_->request_stop();
  if (attempt_) attempt_->request_stop();
  if (microsoftSignIn_) microsoftSignIn_->cancel();
}

// --- Setters: each notifies only on a change.

void SetupFlow::setStep(Step step) { assign(this, step_, step, &SetupFlow::stepChanged); }
// Setting the text does not cancel a lookup or guess a provider. That is the job of
// emailChanged(), which has to be called after the change.
void SetupFlow::setEmail(const QString& email) { assign(this, email_, email, &SetupFlow::emailTextChanged); }
void SetupFlow::setProvider(Provider provider) { assign(this, provider_, provider, &SetupFlow::providerChanged); }
void SetupFlow::setProviderWasChosen(bool chosen) {
  assign(this, providerWasChosen_, chosen, &SetupFlow::providerWasChosenChanged);
}
void SetupFlow::setPassword(const QString& password) {
  assign(this, password_, password, &SetupFlow::passwordChanged);
}
void SetupFlow::setDisplayName(const QString& name) {
  assign(this, displayName_, name, &SetupFlow::displayNameChanged);
}
void SetupFlow::setLabel(const QString& label) { assign(this, label_, label, &SetupFlow::labelChanged); }
void SetupFlow::setImapHost(const QString& host) { assign(this, imapHost_, host, &SetupFlow::imapHostChanged); }
void SetupFlow::setImapPort(const QString& port) { assign(this, imapPort_, port, &SetupFlow::imapPortChanged); }
void SetupFlow::setSmtpHost(const QString& host) { assign(this, smtpHost_, host, &SetupFlow::smtpHostChanged); }
void SetupFlow::setSmtpPort(const QString& port) { assign(this, smtpPort_, port, &SetupFlow::smtpPortChanged); }
void SetupFlow::setUsername(const QString& username) {
  assign(this, username_, username, &SetupFlow::usernameChanged);
}
void SetupFlow::setEmailError(std::optional<QString> error) {
  assign(this, emailError_, std::move(error), &SetupFlow::emailErrorChanged);
}
void SetupFlow::setPasswordError(std::optional<QString> error) {
  assign(this, passwordError_, std::move(error), &SetupFlow::passwordErrorChanged);
}
void SetupFlow::setStage(std::optional<ConnectStage> stage) {
  assign(this, stage_, stage, &SetupFlow::stageChanged);
}
void SetupFlow::setIsDiscovering(bool discovering) {
  assign(this, isDiscovering_, discovering, &SetupFlow::isDiscoveringChanged);
}
void SetupFlow::setDiscovered(std::optional<ServerDiscovery::Settings> settings) {
  assign(this, discovered_, std::move(settings), &SetupFlow::discoveredChanged);
}
void SetupFlow::setMailboxElsewhere(std::optional<MailboxElsewhere> mailbox) {
  assign(this, mailboxElsewhere_, std::move(mailbox), &SetupFlow::mailboxElsewhereChanged);
}
void SetupFlow::setMicrosoftIsPersonal(bool personal) {
  assign(this, microsoftIsPersonal_, personal, &SetupFlow::microsoftIsPersonalChanged);
}
void SetupFlow::setIsSigningInWithMicrosoft(bool signingIn) {
  assign(this, isSigningInWithMicrosoft_, signingIn, &SetupFlow::isSigningInWithMicrosoftChanged);
}
void SetupFlow::setMicrosoftSignIn(std::unique_ptr<SignInWindow> window) { microsoftSignIn_ = std::move(window); }

void SetupFlow::setFailure(std::optional<ConnectFailure> failure, std::optional<ConnectStage> failedStage) {
  // Failure and stage share one signal, so both are compared here and both are stored before it is
  // emitted. A slot therefore can't see a new failure paired with the old stage.
  if (failure_ == failure && failedStage_ == failedStage) return;
  failure_ = std::move(failure);
  failedStage_ = failedStage;
  Q_EMIT failureChanged();
}

QString SetupFlow::providerName() const {
  std::string_view raw = rawValue(provider_);
  return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}

void SetupFlow::setProviderName(const QString& name) {
  // An unknown name converts to an empty optional, which leaves the current provider in place.
  if (auto provider = fromRawValue<Provider>(name.toStdString())) setProvider(*provider);
}

// A missing note, password URL or provider becomes an empty string, so the keys are the same for
// every discovered result.
QVariantMap SetupFlow::discoveredMap() const {
  if (!discovered_) return {};
  const auto& found = *discovered_;
  std::string_view source = rawValue(found.source);
  return {
      {QStringLiteral("serviceName"), QString::fromStdString(found.serviceName)},
      {QStringLiteral("note"), QString::fromStdString(found.note.value_or(""))},
      {QStringLiteral("passwordURL"), QString::fromStdString(found.passwordURL.value_or(""))},
      {QStringLiteral("source"), QString::fromLatin1(source.data(), static_cast<qsizetype>(source.size()))},
      {QStringLiteral("isUnsupported"), found.isUnsupported},
      {QStringLiteral("provider"),
       found.provider ? QString::fromLatin1(rawValue(*found.provider).data()) : QString()},
  };
}

QVariantMap SetupFlow::mailboxElsewhereMap() const {
  if (!mailboxElsewhere_) return {};
  return {{QStringLiteral("address"), QString::fromStdString(mailboxElsewhere_->address)},
          {QStringLiteral("provider"), QString::fromLatin1(rawValue(mailboxElsewhere_->provider).data())}};
}

QString SetupFlow::domain() const {
  QStringList pieces = trimmedAddress().split(QLatin1Char('@'), Qt::SkipEmptyParts);
  return pieces.isEmpty() ? QString() : pieces.last();
}

// --- The address step.

void SetupFlow::emailChanged() {
  QString address = trimmedAddress();
  // Adding a space at the end leaves the trimmed address as it was, so the lookup for it goes on.
  // With no lookup running this still advances discoveryID_, which is harmless.
  if (!discoveringAddress_ || address != *discoveringAddress_) cancelDiscovery();
  setEmailError(std::nullopt);
  setDiscovered(std::nullopt);
  // Waiting for the "@" keeps the provider from changing while the first part of the address is
  // being typed.
  if (!providerWasChosen_ && address.contains(QLatin1Char('@')))
    setProvider(ProviderPreset::provider(address.toStdString()));
}

void SetupFlow::submitAddress() {
  QString address = trimmedAddress();
  QStringList pieces = address.split(QLatin1Char('@'), Qt::SkipEmptyParts);
  bool accepted = pieces.size() == 2 && pieces[1].contains(QLatin1Char('.')) && !address.contains(QLatin1Char(' '));
  if (!accepted) {
    setEmailError(QStringLiteral("Enter a full email address, like %1.").arg(QLatin1String(kExampleAddress)));
    return;
  }
  if (provider_ != Provider::imap) {
    continueToCredentials();
    return;
  }

  // This stops an earlier lookup and advances the identity before a new one is taken. With
  // discoveryID_ at 4, cancelling makes it 5 and the new lookup runs as 6, so a late result
  // carrying 4 is dropped.
  cancelDiscovery();
  int identity = ++discoveryID_;
  discoveringAddress_ = address;
  setIsDiscovering(true);
  std::stop_source stop;
  // Copies of a stop_source share one state, so a stop requested through discovery_ reaches the
  // token that the worker is using.
  discovery_ = stop;
  // The worker only carries the QPointer along. It is tested inside the posted task, on the main
  // thread where the flow lives, so the flow can't disappear between the test and the call.
  environment_->background([environment = environment_, self = QPointer<SetupFlow>(this), identity, address, stop] {
    auto result = environment->discover(address.toStdString(), stop.get_token());
    environment->post([self, identity, address, stop, result = std::move(result)] {
      if (self) self->finishDiscovery(identity, stop.get_token(), address, result);
    });
  });
}

void SetupFlow::finishDiscovery(int identity, const std::stop_token& cancelled, const QString& address,
                                const std::optional<ServerDiscovery::Settings>& result) {
  // Nothing may be changed before this check: an outdated result would otherwise clear the state
  // of the lookup that replaced it.
  if (identity != discoveryID_ || cancelled.stop_requested()) return;
  // The running state is cleared ahead of the returns below, so each of them leaves the form ready
  // for another submit.
  setIsDiscovering(false);
  discoveringAddress_.reset();
  discovery_.reset();
  // Catches an address that was changed through setEmail() before emailChanged() had cancelled the
  // lookup.
  if (trimmedAddress() != address) return;
  // An unsupported service keeps the user on the address step, with its note as the error if it
  // has one. The result is not stored in discovered_.
  if (result && result->isUnsupported) {
    setEmailError(result->note ? std::optional(QString::fromStdString(*result->note)) : std::nullopt);
    return;
  }
  // Finding nothing is not an error: discovered_ becomes empty and continueToCredentials() guesses
  // the servers from the domain. Both this and the provider must be set before that call, which
  // reads them.
  setDiscovered(result);
  if (result && result->provider && *result->provider != provider_) setProvider(*result->provider);
  continueToCredentials();
}

void SetupFlow::cancelDiscovery() {
  if (discovery_) discovery_->request_stop();
  discovery_.reset();
  // Advancing the identity makes a result that is already queued on the main thread fail the check
  // in finishDiscovery().
  ++discoveryID_;
  discoveringAddress_.reset();
  setIsDiscovering(false);
}

void SetupFlow::continueToCredentials() {
  const QString address = trimmedAddress();
  const QString domainName = domain();
  const auto preset = ProviderPreset::preset(provider_);

  if (preset) {
    setImapHost(QString::fromStdString(preset->imapHost));
    setImapPort(QString::number(preset->imapPort));
    setSmtpHost(QString::fromStdString(preset->smtpHost));
    setSmtpPort(QString::number(preset->smtpPort));
    // A lookup that named this same provider may know a different outgoing host, which then
    // replaces the preset's. The other three values stay with the preset.
    if (discovered_ && discovered_->provider == provider_) setSmtpHost(QString::fromStdString(discovered_->smtpHost));
  } else if (discovered_) {
    setImapHost(QString::fromStdString(discovered_->imapHost));
    setImapPort(QString::number(discovered_->imapPort));
    setSmtpHost(QString::fromStdString(discovered_->smtpHost));
    setSmtpPort(QString::number(discovered_->smtpPort));
  } else if (imapHost_.isEmpty() || !imapHost_.endsWith(domainName)) {
    // A guess, or an edit for this same domain, survives going back and forth.
    setImapHost(QStringLiteral("imap.") + domainName);
    setImapPort(QStringLiteral("993"));
    setSmtpHost(QStringLiteral("smtp.") + domainName);
    setSmtpPort(QStringLiteral("465"));
  }

  if (discovered_ && discovered_->usesLocalPartAsUsername) {
    QStringList pieces = address.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    setUsername(pieces.isEmpty() ? QString() : pieces.first());
  } else {
    setUsername(address);
  }

  bool automatic = label_ == domainName;
  for (Provider provider : allCases<Provider>())
    automatic = automatic || label_ == QLatin1String(quillmere::displayName(provider).data());
  QString serviceName = discovered_ ? QString::fromStdString(discovered_->serviceName) : QString();
  // An empty label, or one equal to the name of the discovered service, is not the user's own
  // either and gets filled in again.
  bool ownLabel = !label_.isEmpty() && !automatic && (!discovered_ || label_ != serviceName);
  if (!ownLabel) {
    if (discovered_)
      setLabel(serviceName);
    else if (provider_ == Provider::imap)
      setLabel(domainName);
    else
      setLabel(QLatin1String(quillmere::displayName(provider_).data()));
  }

  // Only the failure is cleared. The stage it happened in stays recorded until backToAddress() or
  // a later failure replaces it.
  setFailure(std::nullopt, failedStage_);
  // The step changes last, so a view reacting to stepChanged finds the servers, username and label
  // already filled.
  setStep(Step::credentials);
}

void SetupFlow::goBack(Step step) {
  // Cancelling first ensures that a late lookup result can't move the wizard on to the credentials
  // step after the user went back.
  cancelDiscovery();
  cancelAttempt();
  setStep(step);
}

void SetupFlow::backToAddress() {
  // Work for the previous account is cancelled before its fields are cleared. The display name,
  // servers and username are left alone; continueToCredentials() sets the username again and
  // decides about the servers.
  cancelDiscovery();
  cancelAttempt();
  setEmail(QString());
  setDiscovered(std::nullopt);
  setPassword(QString());
  setLabel(QString());
  // Lets emailChanged() guess the provider again for the next address. Until then provider_ keeps
  // its previous value.
  setProviderWasChosen(false);
  setStage(std::nullopt);
  setFailure(std::nullopt, std::nullopt);
  setStep(Step::address);
}

}  // namespace quillmere
