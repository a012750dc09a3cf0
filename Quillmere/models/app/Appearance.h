#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "models/app/Preferences.h"

namespace quillmere {

class SystemColorScheme;

// Whether the application draws light or dark: forced by the "appearance"
// setting, else following the desktop's colour scheme. The theme binds to
// `dark`; apply() sets the mode. Main thread only.
class Appearance : public QObject {
  Q_OBJECT
  // "system", "light" or "dark": the mode last applied.
  Q_PROPERTY(QString mode READ modeName NOTIFY modeChanged)
  // What views draw: the forced appearance, or the desktop's.
  Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged)

 public:
  // Follows `system`, which must outlive this object. The mode starts as
  // the stored setting.
  explicit Appearance(SystemColorScheme* system, QObject* parent = nullptr);

  // The application's controller: the one installed, else one created on
  // first use over the desktop portal, owned by the application object.
  static Appearance* shared();
  // Makes `appearance` the shared controller (not owned; null clears it).
  static void installShared(Appearance* appearance);

  Preferences::Appearance mode() const { return mode_; }
  QString modeName() const;
  bool isDark() const { return dark_; }

  // Forces light or dark, or follows the desktop again (`system`).
  void apply(Preferences::Appearance mode);

 Q_SIGNALS:
  void modeChanged();
  void darkChanged();

 private:
  bool wantsDark() const;
  void update();

  QPointer<SystemColorScheme> system_;
  Preferences::Appearance mode_;
  bool dark_ = false;
};

}  // namespace quillmere
