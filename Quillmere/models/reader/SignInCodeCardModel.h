#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "model/Date.h"

namespace quillmere {

class AppModel;

// The sign-in code card of the open conversation: its texts, which follow
// the code's age, and the copy button. The age is read whenever the card
// is drawn or copied (refresh()); no timer turns a code old.
//
// Copying puts the code on the clipboard without any white space (dashes
// stay), shows "Copied" for as long as the card lives and, for a code
// still fresh, asks the application model to archive the open conversation
// (which it does only when used codes are archived). Main thread only; the
// application model must outlive the card.
class SignInCodeCardModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
  // When the message was sent, in seconds since 1970.
  Q_PROPERTY(double sent READ sent WRITE setSent NOTIFY sentChanged)
  Q_PROPERTY(bool isOld READ isOld NOTIFY looksChanged)
  Q_PROPERTY(QString label READ label NOTIFY looksChanged)
  // "Sent … Codes usually stop working after a few minutes." for an old code.
  Q_PROPERTY(QString note READ note NOTIFY looksChanged)
  Q_PROPERTY(QString help READ help NOTIFY looksChanged)
  Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
  Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY copiedChanged)

 public:
  // From this age on, inclusive, a code has probably expired.
  static constexpr double kOldAge = 1200;

  explicit SignInCodeCardModel(QObject* parent = nullptr);

  // A code sent at `sent` is old at `now` from kOldAge on; a date in the
  // future counts as fresh.
  static bool isOld(Date sent, Date now) { return now.secondsSince(sent) >= kOldAge; }

  AppModel* app() const;
  void setApp(AppModel* app);
  QString code() const { return code_; }
  void setCode(const QString& code);
  double sent() const { return sent_.secondsSince1970; }
  void setSent(double seconds);

  bool isOld() const { return isOld_; }
  QString label() const;
  QString note() const { return note_; }
  QString help() const;
  bool copied() const { return copied_; }
  QString buttonTitle() const { return copied_ ? QStringLiteral("Copied") : QStringLiteral("Copy code"); }

  // The copy button; every click copies again.
  Q_INVOKABLE void copy();
  // Reads the age again.
  Q_INVOKABLE void refresh();

 Q_SIGNALS:
  void appChanged();
  void codeChanged();
  void sentChanged();
  void looksChanged();
  void copiedChanged();

 private:
  QPointer<AppModel> app_;
  QString code_;
  Date sent_;
  bool isOld_ = false;
  QString note_;
  bool copied_ = false;
};

}  // namespace quillmere
