#pragma once

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quillmere {

// The font vocabulary. Sizes are the design's points, drawn as logical
// pixels, in the interface face (see interfaceFont()). `meta` keeps every
// digit the same width: it uses that face when its digits already are, else a
// face whose digits are. Needs a QGuiApplication; main thread only.
class Typography : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  Q_PROPERTY(QFont display READ display CONSTANT)
  Q_PROPERTY(QFont title READ title CONSTANT)
  Q_PROPERTY(QFont title2 READ title2 CONSTANT)
  Q_PROPERTY(QFont body READ body CONSTANT)
  Q_PROPERTY(QFont callout READ callout CONSTANT)
  Q_PROPERTY(QFont headline READ headline CONSTANT)
  Q_PROPERTY(QFont label READ label CONSTANT)
  Q_PROPERTY(QFont small READ small CONSTANT)
  Q_PROPERTY(QFont lead READ lead CONSTANT)
  Q_PROPERTY(QFont meta READ meta CONSTANT)
  Q_PROPERTY(QFont sectionLabel READ sectionLabel CONSTANT)
  Q_PROPERTY(QFont keyCap READ keyCap CONSTANT)

 public:
  Typography();
  static Typography& instance();
  static Typography* create(QQmlEngine*, QJSEngine*);

  QFont display() const { return display_; }
  QFont title() const { return title_; }
  QFont title2() const { return title2_; }
  QFont body() const { return body_; }
  QFont callout() const { return callout_; }
  QFont headline() const { return headline_; }
  QFont label() const { return label_; }
  QFont small() const { return small_; }
  QFont lead() const { return body_; }
  QFont meta() const { return meta_; }
  QFont sectionLabel() const { return sectionLabel_; }
  QFont keyCap() const { return keyCap_; }

  // The interface face at `size` logical pixels and `weight`.
  Q_INVOKABLE QFont system(qreal size, int weight = QFont::Normal) const;
  // The desktop's serif family (fontconfig's "serif") at `size` and `weight`.
  Q_INVOKABLE QFont serif(qreal size, int weight = QFont::Normal) const;
  // The desktop's fixed-width font at `size` logical pixels and `weight`.
  Q_INVOKABLE QFont monospaced(qreal size, int weight = QFont::Normal) const;

  // Whether the font's ten digits all have the same advance.
  static bool hasTabularDigits(const QFont& font);
  // Whether `family` is installed with upright regular, medium, semibold and
  // bold faces, the four weights the design draws with.
  static bool hasDesignWeights(const QString& family);
  // The face every text is drawn in: the desktop's interface font when it has
  // the design's weights, else the first packaged face that has them (the
  // setup installs Lato), with the colour emoji face behind it for emoji.
  static QFont interfaceFont();
  // Makes interfaceFont() the application's font, so controls that set no font
  // of their own draw in it too. Call before any window shows.
  static void useInterfaceFont();

 private:
  QFont display_, title_, title2_, body_, callout_, headline_, label_, small_, meta_, sectionLabel_, keyCap_;
};

}  // namespace quillmere
