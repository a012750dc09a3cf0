#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "models/app/AccentStore.h"
#include "models/settings/ColorPanel.h"

namespace quillmere {


// What the accent picker shows: the ten named swatches and the system
// swatch, the custom button's state and the current choice's name. Every
// value follows the store. Main thread only; the store (the shared one
// unless set) must outlive the picker.
class AccentPickerModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(quillmere::AccentStore* store READ store WRITE setStore NOTIFY changed)
  // One map per swatch, ember to graphite and then the system accent:
  // stored (the choice's stored form), name, fill (its light colour; for the
  // system swatch, the desktop's accent, drawn as a rainbow), ring (the
  // selection ring's colour, opaque), isSystem. A new choice leaves the list
  // as it is, so the swatches drawn from it are not made again.
  Q_PROPERTY(QVariantList swatches READ swatches NOTIFY swatchesChanged)
  // The stored form of the current choice: the selected swatch is the one
  // with this stored form (none while the choice is custom).
  Q_PROPERTY(QString selected READ selected NOTIFY changed)
  Q_PROPERTY(bool isCustom READ isCustom NOTIFY changed)
  // The custom colour while it is the choice, else transparent.
  Q_PROPERTY(QColor customColor READ customColor NOTIFY changed)
  // The current choice's name: "Ember" ... "Same as my computer", "Custom".
  Q_PROPERTY(QString name READ name NOTIFY changed)
  // The colours around the system swatch and around the custom button,
  // clockwise from the right; the desktop's standard colours (light).
  Q_PROPERTY(QVariantList systemRainbow READ systemRainbow CONSTANT)
  Q_PROPERTY(QVariantList customRainbow READ customRainbow CONSTANT)

 public:
  explicit AccentPickerModel(QObject* parent = nullptr);

  AccentStore* store() const { return store_; }
  void setStore(AccentStore* store);

  QVariantList swatches() const;
  QString selected() const;
  bool isCustom() const;
  QColor customColor() const;
  QString name() const;
  static QVariantList systemRainbow();
  static QVariantList customRainbow();

  // Makes the choice with this stored form current and saves it, also when
  // it already is.
  Q_INVOKABLE void select(const QString& stored);

 Q_SIGNALS:
  void changed();
  void swatchesChanged();

 private:
  QPointer<AccentStore> store_;
};

// The custom colour button's link to the colour panel. Pressing the button
// (openPanel) shows the current custom colour in the panel and listens to
// it: every colour the user points at becomes the custom choice, saved at
// once. However often the button is pressed it listens once; when the
// button goes away (stopListening, or its destruction) the panel may stay
// open but its colours change nothing. Main thread only.
class CustomAccentButtonModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(quillmere::AccentStore* store READ store WRITE setStore NOTIFY storeChanged)
  Q_PROPERTY(bool isListening READ isListening NOTIFY isListeningChanged)

 public:
  explicit CustomAccentButtonModel(QObject* parent = nullptr);
  ~CustomAccentButtonModel() override;

  AccentStore* store() const { return store_; }
  void setStore(AccentStore* store);
  // The panel to use; the shared one unless set.
  void setPanel(ColorPanel* panel) { panel_ = panel; }

  bool isListening() const { return bool(listener_); }

  Q_INVOKABLE void openPanel();
  // Takes a colour of the panel as the custom choice; one that is not a
  // colour does nothing.
  void panelColorChanged(const QColor& color);
  Q_INVOKABLE void stopListening();

 Q_SIGNALS:
  void storeChanged();
  void isListeningChanged();

 private:
  QPointer<AccentStore> store_;
  QPointer<ColorPanel> panel_;
  QMetaObject::Connection listener_;
};

}  // namespace quillmere
