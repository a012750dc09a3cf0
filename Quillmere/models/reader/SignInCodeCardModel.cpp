/*
 * Keeps the card's texts in step with the code's age, read from the application model's clock.
 * setApp() and setSent() both end in refresh(), which computes the age and stores its outcome for
 * label() and the note; until an application model is set it does nothing, so the properties may
 * arrive in either order.
 */
#include "models/reader/SignInCodeCardModel.h"

#include "base/Unicode.h"
#include "models/app/AppModel.h"
#include "models/base/DateTexts.h"
#include "models/app/Preferences.h"
#include "models/commands/Commands.h"

namespace quillmere {

SignInCodeCardModel::SignInCodeCardModel(QObject* parent) : QObject(parent) {}

void SignInCodeCardModel::setApp(AppModel* app) {
  if (app == app_) return;
  app_ = app;
  Q_EMIT appChanged();
  refresh();
}

void SignInCodeCardModel::setCode(const QString& code) {
  if (code == code_) return;
  code_ = code;
  Q_EMIT codeChanged();
}

void SignInCodeCardModel::setSent(double seconds) {
  if (seconds == sent_.secondsSince1970) return;
  sent_ = Date{seconds};
  Q_EMIT sentChanged();
  refresh();
}

QString SignInCodeCardModel::label() const {
  return isOld_ ? QStringLiteral("Sign-in code \u00B7 probably expired") : QStringLiteral("Sign-in code");
}

QString SignInCodeCardModel::help() const {
  return Preferences::archiveUsedCodes() ? QStringLiteral("Copies the code and archives this mail")
                                         : QStringLiteral("Copy the code");
}

void SignInCodeCardModel::refresh() {
  if (!app_) return;
  const Date now = app_->now();
  const bool old = isOld(sent_, now);
  QString note;
  if (old)
    note = QStringLiteral("Sent ") + QString::fromStdString(formatTimestamp(sent_, now, app_->calendar())) +
           QStringLiteral(". Codes usually stop working after a few minutes.");
  // The note is worded from the current time as well, so it can change while the code stays old;
  // comparing the flag alone would keep a stale text.
  if (old == isOld_ && note == note_) return;
  isOld_ = old;
  note_ = note;
  Q_EMIT looksChanged();
}

void SignInCodeCardModel::copy() {
  if (!app_) return;
  app_->desktop().copyToClipboard(Unicode::removingWhiteSpace(code_.toStdString()));
  if (!copied_) {
    copied_ = true;
    Q_EMIT copiedChanged();
  }
  // The age is read again before deciding: a code drawn at 1190 seconds and clicked at 1210 is
  // copied but not archived.
  refresh();
  if (!isOld_ && app_->openThread())
    app_->archiveAfterCodeCopied(*app_->openThread(), Commands::onConversation(CommandID::archive));
}

AppModel* SignInCodeCardModel::app() const { return app_; }

}  // namespace quillmere
