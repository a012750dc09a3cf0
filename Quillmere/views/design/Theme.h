#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "models/app/AccentStore.h"
#include "models/app/ThemePalette.h"

class QQmlEngine;
class QJSEngine;

namespace quillmere {

// The colours every view draws with, resolved for the current appearance.
// Views bind to the properties; a change of appearance emits colorsChanged
// and accentChanged, a change of accent only accentChanged, so an accent
// change re-evaluates only the bindings that read the accent. Main thread only.
class Theme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // Set from the application's appearance (forced, else the desktop's scheme).
  Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

  // The fixed tokens.
  Q_PROPERTY(QColor windowBackground READ windowBackground NOTIFY colorsChanged)
  Q_PROPERTY(QColor textBackground READ textBackground NOTIFY colorsChanged)
  Q_PROPERTY(QColor separator READ separator NOTIFY colorsChanged)
  Q_PROPERTY(QColor primaryText READ primaryText NOTIFY colorsChanged)
  Q_PROPERTY(QColor placeholder READ placeholder NOTIFY colorsChanged)
  Q_PROPERTY(QColor danger READ danger NOTIFY colorsChanged)
  Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY colorsChanged)
  Q_PROPERTY(QColor tertiaryText READ tertiaryText NOTIFY colorsChanged)
  Q_PROPERTY(QColor hoverFill READ hoverFill NOTIFY colorsChanged)
  Q_PROPERTY(QColor subtleFill READ subtleFill NOTIFY colorsChanged)
  Q_PROPERTY(QColor strongFill READ strongFill NOTIFY colorsChanged)
  Q_PROPERTY(QColor hairline READ hairline NOTIFY colorsChanged)
  Q_PROPERTY(QColor border READ border NOTIFY colorsChanged)
  Q_PROPERTY(QColor ink READ ink NOTIFY colorsChanged)
  Q_PROPERTY(QColor onInk READ onInk NOTIFY colorsChanged)
  Q_PROPERTY(QColor star READ star NOTIFY colorsChanged)
  Q_PROPERTY(QColor success READ success NOTIFY colorsChanged)
  Q_PROPERTY(QColor warning READ warning NOTIFY colorsChanged)

  // The accent and the colours derived from it (other names for these in
  // older designs: accentFillStrong and accentHighlight are accentFill,
  // accentWash is accentSoftFill).
  Q_PROPERTY(QColor accent READ accent NOTIFY accentChanged)
  Q_PROPERTY(QColor accentText READ accentText NOTIFY accentChanged)
  Q_PROPERTY(QColor accentFill READ accentFill NOTIFY accentChanged)
  Q_PROPERTY(QColor accentSoftFill READ accentSoftFill NOTIFY accentChanged)
  // The colour of each Tone, indexed by its value (neutral, accent, success, warning, danger).
  Q_PROPERTY(QVariantList toneColors READ toneColors NOTIFY accentChanged)

  // The fills of the filled buttons under their white labels: the accent,
  // or danger, deepened just enough that a key hint beside the label,
  // white at buttonHintOpacity, reads at 3:1 under the button's gloss.
  Q_PROPERTY(QColor accentButton READ accentButton NOTIFY accentChanged)
  Q_PROPERTY(QColor dangerButton READ dangerButton NOTIFY colorsChanged)
  Q_PROPERTY(qreal buttonHintOpacity READ buttonHintOpacity CONSTANT)

 public:
  // `accent` must outlive the theme.
  explicit Theme(AccentStore& accent, QObject* parent = nullptr);

  // The process's theme over AccentStore::shared(), created on first use.
  static Theme& instance();
  // QML's singleton: the process's theme, owned by C++.
  static Theme* create(QQmlEngine*, QJSEngine*);

  bool dark() const { return dark_; }
  void setDark(bool dark);
  // Whether the accent is the desktop's own highlight colour.
  bool followsSystemAccent() const { return accentStore_.choice().kind() == AccentChoice::Kind::system; }

  QColor windowBackground() const { return resolve(ThemePalette::Token::windowBackground); }
  QColor textBackground() const { return resolve(ThemePalette::Token::textBackground); }
  QColor separator() const { return resolve(ThemePalette::Token::separator); }
  QColor primaryText() const { return resolve(ThemePalette::Token::primaryText); }
  QColor placeholder() const { return resolve(ThemePalette::Token::placeholder); }
  QColor danger() const { return resolve(ThemePalette::Token::danger); }
  QColor secondaryText() const { return resolve(ThemePalette::Token::secondaryText); }
  QColor tertiaryText() const { return resolve(ThemePalette::Token::tertiaryText); }
  QColor hoverFill() const { return resolve(ThemePalette::Token::hoverFill); }
  QColor subtleFill() const { return resolve(ThemePalette::Token::subtleFill); }
  QColor strongFill() const { return resolve(ThemePalette::Token::strongFill); }
  QColor hairline() const { return resolve(ThemePalette::Token::hairline); }
  QColor border() const { return resolve(ThemePalette::Token::border); }
  QColor ink() const { return resolve(ThemePalette::Token::ink); }
  QColor onInk() const { return resolve(ThemePalette::Token::onInk); }
  QColor star() const { return resolve(ThemePalette::Token::star); }
  QColor success() const { return resolve(ThemePalette::Token::success); }
  QColor warning() const { return resolve(ThemePalette::Token::warning); }

  QColor accent() const;
  QColor accentText() const;
  QColor accentFill() const;
  QColor accentSoftFill() const;

  QColor accentButton() const { return buttonFill(accent()); }
  QColor dangerButton() const { return buttonFill(danger()); }
  static constexpr qreal buttonHintOpacity() { return 0.85; }
  // `fill` as a filled button draws it under a white label (see accentButton).
  static QColor buttonFill(const QColor& fill);

  // An account's colour; only the index's low three bits count. QML passes
  // Theme.dark, which makes its binding follow the appearance.
  Q_INVOKABLE QColor accountColor(qint64 colorIndex, bool dark) const;
  QColor accountColor(qint64 colorIndex) const { return accountColor(colorIndex, dark_); }
  // The colour of a Tone; unknown values are neutral.
  QColor toneColor(int tone) const;
  QVariantList toneColors() const;
  // A folder colour by stored name ("blue" ... "gray"); transparent for
  // others. QML passes Theme.dark, as for account colours.
  Q_INVOKABLE QColor folderColor(const QString& name, bool dark) const;

 Q_SIGNALS:
  void darkChanged();
  // The fixed tokens changed (the appearance).
  void colorsChanged();
  // The accent and the colours derived from it changed (the appearance or
  // the accent).
  void accentChanged();

 private:
  QColor resolve(ThemePalette::Token token) const { return ThemePalette::pair(token).resolve(dark_); }

  AccentStore& accentStore_;
  bool dark_ = false;
};

}  // namespace quillmere
