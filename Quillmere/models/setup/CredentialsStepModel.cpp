/*
 * Derives the texts and cards of the credentials page from the setup flow. Two inputs decide
 * nearly everything: the chosen provider, which separates Microsoft sign-in, app passwords and
 * plain IMAP, and the result of server discovery, which may be absent, a guess or a real find. The
 * getters build on each other, so title() rests on serviceName(), and that on discoveryApplies().
 * One signal, textsChanged(), makes the view read them again, and openLink() hands web links to
 * the desktop.
 */
#include "models/setup/CredentialsStepModel.h"

#include <QUrl>

#include "model/ProviderPreset.h"
#include "models/app/AppModel.h"

namespace quillmere {
namespace {

QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

// Compared with the discovered service name character for character, so a different spelling there
// would lose the Bridge wording.
const char* kProtonMail = "Proton Mail";

}  // namespace

CredentialsStepModel::CredentialsStepModel(QObject* parent) : QObject(parent) {}

void CredentialsStepModel::setFlow(SetupFlow* flow) {
  if (flow_ == flow) return;
  if (flow_) flow_->disconnect(this);
  flow_ = flow;
  if (flow_) {
    // These cover what the getters read from the flow. A getter that uses further flow state needs
    // its signal added here, or the view keeps the old text.
    for (auto signal : {&SetupFlow::providerChanged, &SetupFlow::emailTextChanged, &SetupFlow::discoveredChanged,
                        &SetupFlow::mailboxElsewhereChanged})
      QObject::connect(flow_, signal, this, &CredentialsStepModel::textsChanged);
  }
  Q_EMIT flowChanged();
  Q_EMIT textsChanged();
}

// Without a flow the page counts as plain IMAP, so the getters below need no case of their own for
// the provider.
Provider CredentialsStepModel::provider() const { return flow_ ? flow_->provider() : Provider::imap; }

bool CredentialsStepModel::isMicrosoft() const { return provider() == Provider::outlook; }

bool CredentialsStepModel::discoveryApplies() const {
  if (!flow_ || !flow_->discovered()) return false;
  const auto& found = *flow_->discovered();
  // A result that names a provider counts only while that provider is chosen, and one that names
  // none counts only for IMAP. If Gmail was found but the user chose IMAP, the result does not
  // apply.
  return found.provider ? *found.provider == provider() : provider() == Provider::imap;
}

QString CredentialsStepModel::serviceName() const {
  if (!flow_) return {};
  // A guess is passed over, so an IMAP account shows the domain of its address instead of a
  // service name nobody confirmed.
  if (discoveryApplies() && flow_->discovered()->source != ServerDiscovery::Settings::Source::guess)
    return QString::fromStdString(flow_->discovered()->serviceName);
  if (provider() == Provider::imap) return flow_->domain();
  return text(displayName(provider()));
}

QString CredentialsStepModel::title() const {
  return isMicrosoft() ? QStringLiteral("Sign in with Microsoft") : QStringLiteral("Connect ") + serviceName();
}

QString CredentialsStepModel::lead() const {
  if (!flow_) return {};
  if (isMicrosoft()) {
    return QStringLiteral(
        "Outlook, Hotmail and Microsoft 365 connect through Microsoft's own sign-in page. You type your password "
        "there, never into Quillmere.");
  }
  // From here on the provider is not Microsoft. Those left besides IMAP take an app password and
  // need no discovery result; the IMAP texts after this depend on whether servers were found,
  // guessed or not found.
  if (provider() != Provider::imap) {
    return serviceName() +
           QStringLiteral(" asks mail apps to use an app password instead of your main one. Making one takes about a minute.");
  }
  const QString address = flow_->trimmedAddress();
  const auto& found = flow_->discovered();
  // This must come before the source is read below, as there is no result to look into.
  if (!found) {
    return QStringLiteral("Enter the password for ") + address +
           QStringLiteral(". Quillmere couldn't find this domain's servers, so check the server settings below with "
                          "your email host.");
  }
  if (found->source == ServerDiscovery::Settings::Source::guess) {
    return QStringLiteral("Enter the password for ") + address +
           QStringLiteral(". The server names below are a best guess; correct them if your host uses different ones.");
  }
  return QStringLiteral("Your mail is with ") + QString::fromStdString(found->serviceName) +
         QStringLiteral(". Enter the password for ") + address + u'.';
}

QString CredentialsStepModel::passwordLabel() const {
  if (provider() != Provider::imap) return QStringLiteral("App password");
  // Without a flow an empty optional takes the place of the result. The conditional yields a
  // temporary, which the const reference keeps alive to the end of the function.
  const auto& found = flow_ ? flow_->discovered() : std::nullopt;
  return found && found->serviceName == kProtonMail ? QStringLiteral("Bridge password") : QStringLiteral("Password");
}

QString CredentialsStepModel::passwordPlaceholder() const {
  return provider() == Provider::gmail ? QStringLiteral("xxxx xxxx xxxx xxxx") : QStringLiteral("Password");
}

bool CredentialsStepModel::showsServersInitially() const { return provider() == Provider::imap; }

bool CredentialsStepModel::showsAppPasswordCard() const {
  const auto preset = ProviderPreset::preset(provider());
  // Microsoft is ruled out whatever its preset holds, because its password is typed on Microsoft's
  // own page. A provider without a preset, or with no steps in it, gets no card.
  return !isMicrosoft() && preset && !preset->passwordSteps.empty();
}

QVariantList CredentialsStepModel::appPasswordSteps() const {
  QVariantList steps;
  if (!showsAppPasswordCard()) return steps;
  int number = 0;
  const auto preset = ProviderPreset::preset(provider());
  // The preset is used unchecked because showsAppPasswordCard() has already required one for this
  // provider.
  for (const auto& step : preset->passwordSteps) {
    // Counted from one and padded to two digits: the first step is "01", the tenth "10".
    steps.append(QVariantMap{{QStringLiteral("number"), QString::asprintf("%02d", ++number)},
                             {QStringLiteral("text"), QString::fromStdString(step)}});
  }
  return steps;
}

QString CredentialsStepModel::appPasswordURL() const {
  const auto preset = ProviderPreset::preset(provider());
  return preset && preset->appPasswordURL ? QString::fromStdString(*preset->appPasswordURL) : QString();
}

QString CredentialsStepModel::appPasswordLinkText() const { return QStringLiteral("Open ") + text(displayName(provider())); }

QString CredentialsStepModel::appPasswordLinkTooltip() const {
  // Only the host is shown, not the whole address. With no page the URL is empty and so is its
  // host, which selects the general wording.
  const QString host = QUrl(appPasswordURL()).host();
  return QStringLiteral("Opens ") + (host.isEmpty() ? QStringLiteral("the provider's page") : host) +
         QStringLiteral(" in your browser");
}

bool CredentialsStepModel::showsNoteCard() const {
  // The order matters: discoveryApplies() is false without a flow or a result, so the note is
  // looked up only when both exist.
  return !isMicrosoft() && discoveryApplies() && flow_->discovered()->note.has_value();
}

bool CredentialsStepModel::noteIsGuess() const {
  // Does not ask whether the result applies to the chosen provider, so it can be true while the
  // card is hidden.
  return flow_ && flow_->discovered() && flow_->discovered()->source == ServerDiscovery::Settings::Source::guess;
}

QString CredentialsStepModel::noteTitle() const {
  if (!flow_ || !flow_->discovered()) return {};
  return noteIsGuess() ? QStringLiteral("Best guess")
                       : QStringLiteral("Found settings for ") + QString::fromStdString(flow_->discovered()->serviceName);
}

QString CredentialsStepModel::note() const {
  return flow_ && flow_->discovered() ? QString::fromStdString(flow_->discovered()->note.value_or("")) : QString();
}

QString CredentialsStepModel::noteURL() const {
  if (!flow_ || !flow_->discovered()) return {};
  const auto& found = *flow_->discovered();
  // The link is given only when the result names no provider; a named provider's link comes from
  // its preset, through appPasswordURL().
  return !found.provider && found.passwordURL ? QString::fromStdString(*found.passwordURL) : QString();
}

QString CredentialsStepModel::noteLinkText() const {
  const bool proton = flow_ && flow_->discovered() && flow_->discovered()->serviceName == kProtonMail;
  return proton ? QStringLiteral("Get Bridge") : QStringLiteral("App password");
}

QStringList CredentialsStepModel::microsoftSteps() const {
  return {QStringLiteral("A Microsoft window opens. Sign in and choose Accept."),
          QStringLiteral("Quillmere keeps only a sign-in token, in your computer's keyring."),
          QStringLiteral("You can sign out any time at ") + QLatin1String(kMicrosoftAccountHost) + u'.'};
}

// The flow reports "no such mailbox" as an empty map, and both texts below rely on this check.
bool CredentialsStepModel::showsMailboxElsewhere() const { return flow_ && !flow_->mailboxElsewhereMap().isEmpty(); }

QString CredentialsStepModel::mailboxElsewhereText() const {
  if (!showsMailboxElsewhere()) return {};
  const QVariantMap mailbox = flow_->mailboxElsewhereMap();
  // The map carries the provider as its raw string. One that cannot be matched is treated like
  // IMAP, so the sentence says "your own provider" instead of failing.
  const auto elsewhere = fromRawValue<Provider>(mailbox.value(QStringLiteral("provider")).toString().toStdString());
  const QString place = !elsewhere || *elsewhere == Provider::imap ? QStringLiteral("your own provider")
                                                                    : text(displayName(*elsewhere));
  QStringList domains;
  // Joined below, the two domains read "@outlook.com or @hotmail.com".
  for (const char* domain : kMicrosoftConsumerDomains) domains << QLatin1String(domain);
  return QStringLiteral("You signed in to Microsoft as ") + mailbox.value(QStringLiteral("address")).toString() +
         QStringLiteral(". Its mail lives at ") + place +
         QStringLiteral(", not at Outlook. To read it, connect it there. To add an Outlook mailbox, sign in with your ") +
         domains.join(QStringLiteral(" or ")) + QStringLiteral(" address.");
}

QString CredentialsStepModel::mailboxElsewhereButton() const {
  if (!showsMailboxElsewhere()) return {};
  const QVariantMap mailbox = flow_->mailboxElsewhereMap();
  // Read the same way as in the text above, so the button and the sentence agree: an unmatched
  // provider is offered as an IMAP account.
  const auto elsewhere = fromRawValue<Provider>(mailbox.value(QStringLiteral("provider")).toString().toStdString());
  const QString as = !elsewhere || *elsewhere == Provider::imap ? QStringLiteral("an IMAP account")
                                                                : text(displayName(*elsewhere));
  return QStringLiteral("Add ") + mailbox.value(QStringLiteral("address")).toString() + QStringLiteral(" as ") + as;
}

bool CredentialsStepModel::openLink(AppModel* model, const QString& url) const {
  const QUrl link(url);
  // Any other scheme, such as file or mailto, is refused, and so is a link without one. QUrl puts
  // the scheme in lower case, so "HTTPS" passes too.
  if (!model || !link.isValid() || (link.scheme() != u"https" && link.scheme() != u"http")) return false;
  // Fully encoded, so spaces and non-ASCII characters reach the desktop percent-encoded. The
  // desktop's answer is the result.
  return model->desktop().openURL(link.toString(QUrl::FullyEncoded).toStdString());
}

}  // namespace quillmere
