// SetupFlow: the title and advice the connecting step shows for a failure.
// The account editor words its own; these are written for someone adding an
// account for the first time.
#include "models/setup/SetupFlow.h"
#include "models/base/LinkText.h"

namespace quillmere {
namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

QString rejectedPasswordTitle(const QString& who) { return who + QStringLiteral(" didn't accept that password"); }

}  // namespace

// Every kind except rejected returns from the first switch. A rejected login leaves it and gets
// its wording from the provider switch below. The text is built from the current form state on
// each call, so provider_, smtpHost_ and microsoftIsPersonal_ matter as well as the stored
// failure.
std::optional<SetupFlow::FailureText> SetupFlow::failureText() const {
  if (!failure_) return std::nullopt;
  const QString detail = text(failure_->text());
  switch (failure_->kind()) {
    case ConnectFailure::Kind::unreachable:
      return FailureText{QStringLiteral("Couldn't reach ") + detail,
                         QStringLiteral("Check your internet connection. If you typed the server name yourself, "
                                        "check it for typos.")};
    // This wording assumes that reading mail already worked, so both branches share one title and
    // advise on the outgoing side alone.
    case ConnectFailure::Kind::sendingFailed: {
      const QString title = QStringLiteral("Reading works, sending doesn't yet");
      if (provider_ == Provider::outlook)
        return FailureText{title, QStringLiteral("Microsoft refused sending from mail apps for this mailbox (") +
                                      detail +
                                      QStringLiteral("). Work and school accounts need “Authenticated SMTP” turned "
                                                     "on by an admin in Microsoft 365.")};
      // The host named here is the form's smtpHost_, while the reason comes from the failure
      // itself.
      return FailureText{title, QStringLiteral("The outgoing server (") + smtpHost_ +
                                    QStringLiteral(") refused the connection: ") + detail +
                                    QStringLiteral(" Check the SMTP server and port.")};
    }
    case ConnectFailure::Kind::other:
      return FailureText{QStringLiteral("The connection didn't finish"), detail};
    // No return here: which credential was wrong, and what to do about it, depends on the
    // provider.
    case ConnectFailure::Kind::rejected: break;
  }

  const QString checkAgain = QStringLiteral("Check the username and password, then try again. Nothing has been saved.");
  switch (provider_) {
    case Provider::outlook:
      // The flag starts as true, so the work-account advice appears only after something has set
      // it to false.
      if (!microsoftIsPersonal_)
        return FailureText{QStringLiteral("Microsoft didn't let Quillmere read this mailbox"),
                           QStringLiteral("For a work or school account, IMAP may be turned off for your mailbox, or "
                                          "your organisation may need to approve Quillmere. Ask your IT admin.")};
      // All three values go into a single arg() call, which fills the placeholders in one pass.
      // Chained calls would also replace a "%1" that happened to be part of the typed address.
      return FailureText{QStringLiteral("Microsoft didn't open this mailbox"),
                         QStringLiteral("The sign-in worked, but %1 didn't let Quillmere into %2. Make sure you can "
                                        "read this mailbox at %3, then try again.")
                             .arg(QLatin1String(kMicrosoftConsumerMail), trimmedAddress(),
                                  QLatin1String(kMicrosoftConsumerWebMail))};
    case Provider::icloud:
      return FailureText{QStringLiteral("Apple didn't accept that password"),
                         QStringLiteral("Use an app-specific password from your Apple Account page, not your Apple "
                                        "Account password.")};
    case Provider::gmail:
      return FailureText{QStringLiteral("Google didn't accept that password"),
                         QStringLiteral("Use the 16-character app password, not your Google account password. App "
                                        "passwords need 2-Step Verification to be on.")};
    case Provider::yahoo:
    case Provider::fastmail:
      // The namespace must be spelled out, because inside the class plain displayName finds the
      // member that returns the user's own name.
      return FailureText{rejectedPasswordTitle(QLatin1String(quillmere::displayName(provider_).data())), checkAgain};
    case Provider::imap: break;
  }
  // Reached for Provider::imap, where no brand is known, so the title reads "The server didn't
  // accept that password".
  return FailureText{rejectedPasswordTitle(QStringLiteral("The server")), checkAgain};
}

// Title and advice each build the whole text again and give an empty string without a failure, so
// a view can read both properties at any time.
QString SetupFlow::failureTitle() const {
  auto failure = failureText();
  return failure ? failure->title : QString();
}

QString SetupFlow::failureAdvice() const {
  auto failure = failureText();
  return failure ? keepLinksWhole(failure->advice) : QString();
}

}  // namespace quillmere
