#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QQuickImageProvider>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "models/avatar/ContactsAccess.h"

class QQmlEngine;
class QJSEngine;

namespace quillmere {

class AvatarStore;

// What the Avatar view asks of the sender-picture store: the picture's
// image source for a sender (empty while there is none, which also starts
// a look-up) and the source of the initials' disc to show instead. The view
// passes `revision` to source(), so its binding is evaluated again whenever
// any picture arrives. The colours of an avatar without a picture are the
// same in both appearances: a grey gradient from top to bottom, white
// initials, and the faint ring drawn over every avatar. Main thread only.
class AvatarPictures : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
  Q_PROPERTY(QColor gradientTop READ gradientTop CONSTANT)
  Q_PROPERTY(QColor gradientBottom READ gradientBottom CONSTANT)
  Q_PROPERTY(QColor initialsColor READ initialsColor CONSTANT)
  Q_PROPERTY(QColor ringColor READ ringColor CONSTANT)

 public:
  // `store` must outlive this object.
  explicit AvatarPictures(AvatarStore& store, QObject* parent = nullptr);
  static AvatarPictures& instance();  // over AvatarStore::shared()
  static AvatarPictures* create(QQmlEngine*, QJSEngine*);

  int revision() const;
  static QColor gradientTop() { return QColor(163, 163, 171); }
  static QColor gradientBottom() { return QColor(126, 126, 135); }
  static QColor initialsColor() { return QColor(Qt::white); }
  static QColor ringColor() { return QColor(0, 0, 0, qRound(0.06 * 255)); }
  // "image://avatar/<key in hexadecimal>" when the store has a picture.
  Q_INVOKABLE QString source(const QString& name, const QString& email, int revision) const;
  // "image://avatar/initials/<size>/<initials, percent-encoded>": the
  // initials on their disc for an avatar of `size` points.
  Q_INVOKABLE QString initialsSource(const QString& name, const QString& email, qreal size) const;

 Q_SIGNALS:
  void revisionChanged();

 private:
  AvatarStore& store_;
};

// Serves the avatars' images:
// - the store's pictures as discs, image://avatar/<key in hexadecimal>, at
//   the requested size (the picture's own 160 pixels without one), scaled
//   to fill and clipped to a circle with a smooth edge, so no shader is
//   needed to round it; a key without a picture gives a transparent image;
// - the initials on the grey disc with its ring,
//   image://avatar/initials/<size>/<initials>, drawn as an avatar of `size`
//   points shows them, at the requested pixels: one image where the view
//   would otherwise make a disc, a text and a ring for every avatar, and the
//   same for every sender with the same letters, so the view shares it.
// Any thread.
class AvatarImageProvider : public QQuickImageProvider {
 public:
  static constexpr const char* kName = "avatar";

  // `store` must outlive the provider.
  explicit AvatarImageProvider(AvatarStore& store);
  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

  // The picture scaled to cover a side × side square and clipped to a disc.
  static QImage disc(const QImage& picture, int side);
  // The initials on the grey disc of an avatar of `size` points, side × side pixels.
  static QImage initialsDisc(const QString& initials, qreal size, int side);

 private:
  AvatarStore& store_;
};

// ContactsAccess over the desktop's address book and the shared store, as
// the contacts access control creates it.
class ContactsAccessModel : public ContactsAccess {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit ContactsAccessModel(QObject* parent = nullptr);
};

}  // namespace quillmere
