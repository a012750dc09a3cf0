/*
 * Turns the accent store's state into the values a picker draws, and passes picks from the
 * swatches or the colour panel back to the store. Neither model keeps a copy of the choice: the
 * getters read the store on each call, and a pick goes to setChoice and comes back to the picker
 * as the store's choiceChanged signal. The panel reaches the store through one held connection,
 * made by openPanel and dropped by stopListening or destruction.
 */
#include "models/settings/AccentPickerModel.h"

#include <QVariantMap>

#include "models/app/ThemePalette.h"
#include "models/settings/ColorPanel.h"

namespace quillmere {

AccentPickerModel::AccentPickerModel(QObject* parent) : QObject(parent) { setStore(&AccentStore::shared()); }

void AccentPickerModel::setStore(AccentStore* store) {
  if (store_ == store) return;
  // Without this the old store would still trigger changed and swatchesChanged here, and setting
  // it again later would connect it twice.
  if (store_) disconnect(store_, nullptr, this, nullptr);
  store_ = store;
  if (store_) {
    connect(store_, &AccentStore::choiceChanged, this, &AccentPickerModel::changed);
    connect(store_, &AccentStore::systemAccentChanged, this, &AccentPickerModel::swatchesChanged);
  }
  Q_EMIT swatchesChanged();
  Q_EMIT changed();
}

QVariantList AccentPickerModel::swatches() const {
  QVariantList list;
  if (!store_) return list;
  QList<AccentChoice> choices = AccentChoice::palette();
  // The system choice is not part of the palette, so it is added here and ends the list.
  choices.append(AccentChoice::named(AccentChoice::Kind::system));
  for (const AccentChoice& choice : choices) {
    // Named swatches show their light colour in either appearance.
    const QColor fill = choice.color(false, store_->systemAccent());
    list.append(QVariantMap{{QStringLiteral("stored"), choice.storedValue()},
                            {QStringLiteral("name"), choice.name()},
                            {QStringLiteral("fill"), fill},
                            {QStringLiteral("ring"), fill},
                            {QStringLiteral("isSystem"), choice.kind() == AccentChoice::Kind::system}});
  }
  return list;
}

QString AccentPickerModel::selected() const { return store_ ? store_->choice().storedValue() : QString(); }

bool AccentPickerModel::isCustom() const { return store_ && store_->choice().kind() == AccentChoice::Kind::custom; }

QColor AccentPickerModel::customColor() const {
  return isCustom() ? colors::fromRGB(store_->choice().customValue()) : QColor(Qt::transparent);
}

QString AccentPickerModel::name() const { return store_ ? store_->choice().name() : QString(); }

namespace {

QVariantList standardColors(std::initializer_list<const char*> names) {
  QVariantList list;
  for (const char* name : names) list.append(ThemePalette::folderColor(QLatin1String(name))->resolve(false));
  return list;
}

}  // namespace

QVariantList AccentPickerModel::systemRainbow() {
  // Red stands at both ends, so that the colours meet without a jump where the circle closes.
  return standardColors({"red", "orange", "yellow", "green", "blue", "purple", "pink", "red"});
}

QVariantList AccentPickerModel::customRainbow() {
  return standardColors({"red", "yellow", "green", "blue", "purple", "red"});
}

void AccentPickerModel::select(const QString& stored) {
  if (store_) store_->setChoice(AccentChoice::fromStoredValue(stored));
}

CustomAccentButtonModel::CustomAccentButtonModel(QObject* parent)
    : QObject(parent), store_(&AccentStore::shared()), panel_(ColorPanel::shared()) {}

CustomAccentButtonModel::~CustomAccentButtonModel() { disconnect(listener_); }

void CustomAccentButtonModel::setStore(AccentStore* store) {
  if (store_ == store) return;
  // A running listener is left alone: it is tied to the panel, and panelColorChanged looks up
  // store_ on each call, so the next colour goes to the new store.
  store_ = store;
  Q_EMIT storeChanged();
}

void CustomAccentButtonModel::openPanel() {
  if (!panel_ || !store_) return;
  const AccentChoice& choice = store_->choice();
  // On the first press this runs before the connection is made, so a colorChanged caused by
  // setColor itself is not taken as a pick.
  if (choice.kind() == AccentChoice::Kind::custom) panel_->setColor(colors::fromRGB(choice.customValue()));
  if (!listener_) {
    listener_ = connect(panel_, &ColorPanel::colorChanged, this, &CustomAccentButtonModel::panelColorChanged);
    Q_EMIT isListeningChanged();
  }
  panel_->bringToFront();
}

void CustomAccentButtonModel::panelColorChanged(const QColor& color) {
  if (!store_) return;
  if (auto choice = AccentChoice::customFromColor(color)) store_->setChoice(*choice);
}

void CustomAccentButtonModel::stopListening() {
  if (!listener_) return;
  disconnect(listener_);
  // The empty handle makes isListening false before the signal goes out and lets openPanel connect
  // again.
  listener_ = {};
  Q_EMIT isListeningChanged();
}

}  // namespace quillmere
