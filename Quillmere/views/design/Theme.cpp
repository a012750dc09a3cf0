/*
 * Derives the accent colours on each read from the accent store and the dark flag, keeping no
 * copy, so a signal is all that bindings need to catch up. The store's signals and setDark are the
 * two sources of change, and the button fills and tones build on the same getters.
 */
#include "views/design/Theme.h"

#include "models/app/AccentChoice.h"
#include "views/design/SharedWithQml.h"

namespace quillmere {

Theme::Theme(AccentStore& accent, QObject* parent) : QObject(parent), accentStore_(accent) {
  connect(&accentStore_, &AccentStore::choiceChanged, this, &Theme::accentChanged);
  // A new desktop accent shows only while the choice is to follow it; under another choice a
  // signal would re-evaluate bindings for nothing.
  connect(&accentStore_, &AccentStore::systemAccentChanged, this, [this] {
    if (accentStore_.choice().kind() == AccentChoice::Kind::system) Q_EMIT accentChanged();
  });
}

Theme& Theme::instance() {
  static Theme* theme = new Theme(AccentStore::shared());
  return *theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) { return sharedWithQml(instance()); }

void Theme::setDark(bool dark) {
  if (dark == dark_) return;
  dark_ = dark;
  Q_EMIT darkChanged();
  Q_EMIT colorsChanged();
  // The accent getters read dark_ too, and toneColors, which includes fixed tokens, is notified by
  // this signal alone.
  Q_EMIT accentChanged();
}

QColor Theme::accent() const { return accentStore_.accent(dark_); }

QColor Theme::accentText() const {
  const QColor base = accent();
  // The desktop's own accent is used as it is.
  if (accentStore_.choice().kind() == AccentChoice::Kind::system) return base;
  return colors::blend(base, dark_ ? Qt::white : Qt::black, 0.22);
}

QColor Theme::accentFill() const { return colors::withAlpha(accent(), dark_ ? 0.15 : 0.12); }

QColor Theme::accentSoftFill() const { return colors::withAlpha(accent(), dark_ ? 0.12 : 0.09); }

QColor Theme::buttonFill(const QColor& fill) {
  // The gloss is white at 0.16 at the top, fading down; over a label's
  // upper half it is about 0.1.
  static const QColor gloss = QColor::fromRgbF(1, 1, 1, 0.1f);
  return colors::deepenedUnder(fill, QColor::fromRgbF(1, 1, 1, static_cast<float>(buttonHintOpacity())), gloss, 3.0);
}

QColor Theme::accountColor(qint64 colorIndex, bool dark) const {
  return ThemePalette::accountColor(colorIndex).resolve(dark);
}

QColor Theme::toneColor(int tone) const {
  // A value outside the enum, such as 42, matches no case and falls through to the neutral colour
  // below.
  switch (static_cast<Tone>(tone)) {
    case Tone::accent: return accent();
    case Tone::success: return success();
    case Tone::warning: return warning();
    case Tone::danger: return danger();
    case Tone::neutral: break;
  }
  return tertiaryText();
}

QVariantList Theme::toneColors() const {
  QVariantList list;
  // The order must stay that of the Tone values, since QML indexes the list by them.
  for (Tone tone : {Tone::neutral, Tone::accent, Tone::success, Tone::warning, Tone::danger})
    list.append(toneColor(static_cast<int>(tone)));
  return list;
}

QColor Theme::folderColor(const QString& name, bool dark) const {
  const auto pair = ThemePalette::folderColor(name);
  return pair ? pair->resolve(dark) : QColor(Qt::transparent);
}

}  // namespace quillmere
