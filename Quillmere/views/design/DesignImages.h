#pragma once

#include <QColor>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QScreen;
class QJSEngine;

namespace quillmere {

// Finds the images the design draws: symbols, the application's mark,
// provider logos and illustrations, and says which fallback applies when one
// is missing. A file that loads is remembered for the process; a missing one
// is looked for again next time. Main thread only.
class DesignImages : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // The device pixels per point the images are drawn at: the highest of the
  // screens' (1 without a screen), followed as screens come, go or change.
  // One value for every image, so that no image item follows its window's
  // screen by an attached object of its own: each such object connects to
  // its window, and thousands of them (a folder list) made every connection
  // to the window slow to undo.
  Q_PROPERTY(qreal pixelRatio READ pixelRatio NOTIFY pixelRatioChanged)

 public:
  // Resource folders under :/quillmere (tests point them elsewhere).
  explicit DesignImages(QString imagesFolder = QStringLiteral(":/quillmere/images"),
                        QString symbolsFolder = QStringLiteral(":/quillmere/symbols"), QObject* parent = nullptr);
  static DesignImages& instance();
  static DesignImages* create(QQmlEngine*, QJSEngine*);

  qreal pixelRatio() const { return pixelRatio_; }

  // The tinted image of a symbol at `points` for a screen of `pixelRatio`;
  // an unknown name gives "" (the caller shows nothing).
  Q_INVOKABLE QString symbolSource(const QString& name, const QColor& color, qreal points, qreal pixelRatio = 1) const;
  Q_INVOKABLE bool hasSymbol(const QString& name) const;

  // The mark's PNG drawn best at `points` ("quillmere-mark-<n>.png", the
  // smallest of 32 to 512 that covers it, else the largest there is);
  // without any, the application's icon.
  Q_INVOKABLE QString markSource(qreal points, qreal pixelRatio = 1);

  // "logo-<provider>.svg"; "" for "imap" (no logo) and for a missing or
  // unreadable file, where the view shows the server symbol.
  Q_INVOKABLE QString logoSource(const QString& provider);

  // An agent's logo "agent-<kind>.svg": as drawn, or in `color` when
  // `tinted`; "" when missing or unreadable, where the view shows a symbol.
  Q_INVOKABLE QString agentLogoSource(const QString& kind, bool tinted, const QColor& color, qreal points,
                                      qreal pixelRatio = 1);

  // The illustration tinted in `color`; "" when the resource is missing or
  // unreadable, where the empty state shows its symbol.
  Q_INVOKABLE QString illustrationSource(const QString& name, const QColor& color, qreal width, qreal pixelRatio = 1);
  // The illustration's height for a given width, from its aspect; 0 when missing.
  Q_INVOKABLE qreal illustrationHeight(const QString& name, qreal width);

  // Every name the symbol table knows, in file order.
  Q_INVOKABLE QStringList symbolNames() const;

 Q_SIGNALS:
  void pixelRatioChanged();

 private:
  void followScreen(QScreen* screen);
  void updatePixelRatio();
  bool loadsSvg(const QString& path, QSizeF* size = nullptr) const;
  static QString colorText(const QColor& color);

  QString images_;
  QString symbols_;
  mutable QSet<QString> symbolsFound_;  // symbols whose file was there
  QSet<QString> logos_;                 // providers whose logo loaded
  QSet<QString> agentLogos_;            // agents whose logo loaded
  QHash<QString, QSizeF> illustrations_;  // name -> natural size
  QList<int> markSizes_;                // found once, sorted
  bool marksLookedUp_ = false;
  qreal pixelRatio_ = 1;
};

}  // namespace quillmere
