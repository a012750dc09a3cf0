/*
 * Plays a real SetupFlow through a short script until it stands in the state a screen asks for.
 * The constructor stores the lookup results by address; setName then creates a fresh flow over the
 * fakes and runs the steps of the named state. The fakes hold work in a queue until runNext or
 * runAll is called, so how far a script drains that queue decides which step the screen shows. The
 * fakes are declared before the flow in the class and so outlive it.
 */
#include "SetupSamples.h"

#include <QtQml/qqml.h>

#include "engine/ConnectFailure.h"
#include "models/testing/SetupFlowFakes.h"

namespace quillmere {
namespace {

using Found = ServerDiscovery::Settings;

Found found(const char* serviceName, Found::Source source, const char* note, const char* passwordURL = nullptr) {
  Found settings;
  settings.serviceName = serviceName;
  settings.imapHost = "imap.mail.example";
  settings.smtpHost = "smtp.mail.example";
  settings.source = source;
  settings.note = note;
  // A null link leaves the field at its default; assigning the null pointer to a string would not
  // be valid.
  if (passwordURL) settings.passwordURL = passwordURL;
  return settings;
}

}  // namespace

SetupSample::SetupSample(QObject* parent) : QObject(parent), fakes_(std::make_unique<testing::SetupFakes>()) {
  fakes_->found["ann@zoho.example"] = found("Zoho Mail", Found::Source::ispdb,
                                            "Zoho asks you to turn on IMAP access in its mail settings first.");
  fakes_->found["ann@guess.example"] = found("guess.example", Found::Source::guess,
                                             "No published settings were found; these are the usual names.");
  fakes_->found["ann@proton.example"] =
      found("Proton Mail", Found::Source::mx,
            "Proton Mail works through Proton Mail Bridge on this computer. Start Bridge and use the password it shows.",
            "https://proton.me/mail/bridge");
}

// Defined here because the header only forward-declares SetupFakes, and unique_ptr needs the
// complete type to delete it.
SetupSample::~SetupSample() = default;

void SetupSample::registerType() { qmlRegisterType<SetupSample>("QuillmereScreens", 1, 0, "SetupSample"); }

void SetupSample::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  auto& fakes = *fakes_;
  // The previous flow is destroyed here, so a pointer obtained from flow() is good only until the
  // next name is set.
  flow_ = std::make_unique<SetupFlow>(SetupFlow::Step::address, fakes.environment());
  SetupFlow& flow = *flow_;
  flow.setDisplayName(QStringLiteral("Ann Example"));
  // Enters and submits an address. A given provider is set after the email change and marked as
  // chosen, while without one the choice is left to the flow. Any lookup this starts stays queued
  // until the caller drains it.
  auto address = [&](const char* text, std::optional<Provider> provider = std::nullopt) {
    flow.setEmail(QString::fromUtf8(text));
    flow.emailChanged();
    if (provider) {
      flow.setProvider(*provider);
      flow.setProviderWasChosen(true);
    }
    flow.submitAddress();
  };
  // The test reaches `stages` and fails at the last of them, as a real one
  // fails where its failure happens.
  auto failing = [&](ConnectFailure failure, std::vector<ConnectStage> stages) {
    address("ann@mail.example", Provider::imap);
    // The queue is drained once to finish the lookup before the password is entered, and again
    // after connect to play the stages and the failure.
    fakes.runAll();
    fakes.stages = std::move(stages);
    flow.setPassword(QStringLiteral("secret"));
    // The failure is stored as an exception pointer, which keeps its concrete type when it is
    // rethrown.
    fakes.failure = std::make_exception_ptr(std::move(failure));
    flow.connect(fakes.addAccount());
    fakes.runAll();
  };

  if (name == u"welcome") {
    flow.setStep(SetupFlow::Step::welcome);
  } else if (name == u"address-error") {
    address("ann@example");
  } else if (name == u"address-lookup") {
    address("ann@mail.example", Provider::imap);  // the lookup waits in the queue
  } else if (name == u"address-long") {
    // The address comes to 512 characters, 500 plus the 12 of the domain part. It is typed but not
    // submitted.
    flow.setEmail(QString(500, u'w') + QStringLiteral("@example.com"));
    flow.emailChanged();
  } else if (name == u"credentials-gmail") {
    address("ann@gmail.com");
  } else if (name == u"credentials-imap-found") {
    address("ann@zoho.example");
    fakes.runAll();
  } else if (name == u"credentials-imap-guess") {
    address("ann@guess.example");
    fakes.runAll();
  } else if (name == u"credentials-imap-nothing") {
    address("ann@nothing.example");
    fakes.runAll();
  } else if (name == u"credentials-proton") {
    address("ann@proton.example");
    fakes.runAll();
  } else if (name == u"credentials-outlook") {
    address("ann@outlook.com");
  } else if (name == u"credentials-elsewhere") {
    address("ann@outlook.com");
    flow.signInWithMicrosoft(fakes.addAccount());
    MicrosoftOAuth::Tokens tokens;
    // The account that signs in differs from the outlook.com address typed above, which is what
    // this state is about.
    tokens.email = "ann@gmail.com";
    tokens.isPersonal = true;
    fakes.deliverSignIn(tokens);
    fakes.runAll();
  } else if (name == u"credentials-password-error") {
    address("ann@gmail.com");
    // No password has been set at this point, which is what brings up the error.
    flow.connect(fakes.addAccount());
  } else if (name == u"connecting-running") {
    address("ann@mail.example", Provider::imap);
    fakes.runAll();
    flow.setPassword(QStringLiteral("secret"));
    fakes.stages = {ConnectStage::reaching, ConnectStage::signingIn};
    flow.connect(fakes.addAccount());
    // Exactly two queued steps are run, one at a time; runAll would deliver the result as well and
    // leave the running state.
    fakes.runNext();
    fakes.runNext();  // the result stays in the queue
  } else if (name == u"connecting-unreachable") {
    failing(ConnectFailure::unreachable("imap.mail.example"), {ConnectStage::reaching});
  } else if (name == u"connecting-rejected") {
    failing(ConnectFailure::rejected(), {ConnectStage::reaching, ConnectStage::signingIn});
  } else if (name == u"connecting-sending") {
    failing(ConnectFailure::sendingFailed("The server closed the connection."),
            {ConnectStage::reaching, ConnectStage::signingIn, ConnectStage::folders, ConnectStage::sending});
  } else if (name == u"connecting-other") {
    failing(ConnectFailure::other("The folder list was cut off."),
            {ConnectStage::reaching, ConnectStage::signingIn, ConnectStage::folders});
  } else if (name == u"done") {
    // The same path as the failing states, but with no failure set, so draining the queue carries
    // the flow to its end.
    address("ann@gmail.com");
    flow.setPassword(QStringLiteral("abcd efgh ijkl mnop"));
    flow.connect(fakes.addAccount());
    fakes.runAll();
  }
  // Emitted after the script, so bindings pick up the new flow in its final state. An unknown name
  // leaves it at the address step.
  Q_EMIT flowChanged();
}

}  // namespace quillmere
