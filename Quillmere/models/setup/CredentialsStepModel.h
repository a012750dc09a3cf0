#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "models/setup/SetupFlow.h"

namespace quillmere {

// What the credentials page of account setup shows, derived from its
// SetupFlow: the Microsoft or the password branch, the title, lead and
// password label, the app-password and discovery cards and the
// mailbox-elsewhere box. Everything follows the flow live; nothing is
// cached. Main thread only.
class CredentialsStepModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::SetupFlow* flow READ flow WRITE setFlow NOTIFY flowChanged)

  Q_PROPERTY(bool isMicrosoft READ isMicrosoft NOTIFY textsChanged)
  Q_PROPERTY(QString serviceName READ serviceName NOTIFY textsChanged)
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString lead READ lead NOTIFY textsChanged)
  Q_PROPERTY(QString passwordLabel READ passwordLabel NOTIFY textsChanged)
  Q_PROPERTY(QString passwordPlaceholder READ passwordPlaceholder NOTIFY textsChanged)
  // Open when the password branch comes on screen.
  Q_PROPERTY(bool showsServersInitially READ showsServersInitially NOTIFY textsChanged)

  // The app-password card: shown with the provider's steps, each a map of
  // "number" ("01") and "text"; the link when the provider has a page.
  Q_PROPERTY(bool showsAppPasswordCard READ showsAppPasswordCard NOTIFY textsChanged)
  Q_PROPERTY(QVariantList appPasswordSteps READ appPasswordSteps NOTIFY textsChanged)
  Q_PROPERTY(QString appPasswordURL READ appPasswordURL NOTIFY textsChanged)
  Q_PROPERTY(QString appPasswordLinkText READ appPasswordLinkText NOTIFY textsChanged)
  Q_PROPERTY(QString appPasswordLinkTooltip READ appPasswordLinkTooltip NOTIFY textsChanged)

  // The discovery card.
  Q_PROPERTY(bool showsNoteCard READ showsNoteCard NOTIFY textsChanged)
  Q_PROPERTY(bool noteIsGuess READ noteIsGuess NOTIFY textsChanged)
  Q_PROPERTY(QString noteTitle READ noteTitle NOTIFY textsChanged)
  Q_PROPERTY(QString note READ note NOTIFY textsChanged)
  Q_PROPERTY(QString noteURL READ noteURL NOTIFY textsChanged)
  Q_PROPERTY(QString noteLinkText READ noteLinkText NOTIFY textsChanged)

  // The Microsoft branch.
  Q_PROPERTY(QStringList microsoftSteps READ microsoftSteps CONSTANT)
  Q_PROPERTY(bool showsMailboxElsewhere READ showsMailboxElsewhere NOTIFY textsChanged)
  Q_PROPERTY(QString mailboxElsewhereText READ mailboxElsewhereText NOTIFY textsChanged)
  Q_PROPERTY(QString mailboxElsewhereButton READ mailboxElsewhereButton NOTIFY textsChanged)

 public:
  // Microsoft's account page, where a signed-in user can sign out.
  static constexpr const char* kMicrosoftAccountHost = "account.microsoft.com";
  // Microsoft's consumer mail domains, as the mailbox-elsewhere text names them.
  static constexpr const char* kMicrosoftConsumerDomains[] = {"@outlook.com", "@hotmail.com"};

  explicit CredentialsStepModel(QObject* parent = nullptr);

  SetupFlow* flow() const { return flow_; }
  void setFlow(SetupFlow* flow);

  bool isMicrosoft() const;
  QString serviceName() const;
  QString title() const;
  QString lead() const;
  QString passwordLabel() const;
  QString passwordPlaceholder() const;
  bool showsServersInitially() const;
  bool showsAppPasswordCard() const;
  QVariantList appPasswordSteps() const;
  QString appPasswordURL() const;
  QString appPasswordLinkText() const;
  QString appPasswordLinkTooltip() const;
  bool showsNoteCard() const;
  bool noteIsGuess() const;
  QString noteTitle() const;
  QString note() const;
  QString noteURL() const;
  QString noteLinkText() const;
  QStringList microsoftSteps() const;
  bool showsMailboxElsewhere() const;
  QString mailboxElsewhereText() const;
  QString mailboxElsewhereButton() const;

  // Opens a card's link (http or https only) through the application's
  // desktop; false when it was not opened.
  Q_INVOKABLE bool openLink(quillmere::AppModel* model, const QString& url) const;

 Q_SIGNALS:
  void flowChanged();
  void textsChanged();

 private:
  // Whether the discovery result speaks for the flow's provider.
  bool discoveryApplies() const;
  Provider provider() const;

  QPointer<SetupFlow> flow_;
};

}  // namespace quillmere
