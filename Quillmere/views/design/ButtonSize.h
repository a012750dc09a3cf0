#pragma once

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace quillmere {

// The three sizes of the filled buttons, with their label font and metrics.
// Main thread only.
class ButtonSize : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  enum Size { Small, Regular, Large };
  Q_ENUM(Size)

  static ButtonSize* create(QQmlEngine*, QJSEngine*);

  // The label font: the desktop's font at 12, 13 or 14, medium weight
  // unless another is given (the primary style's is semibold).
  Q_INVOKABLE QFont font(int size, int weight = QFont::Medium) const;
  // Minimum height of every filled button: 26, 32 or 40.
  Q_INVOKABLE int height(int size) const;
  // Horizontal padding of the primary and secondary styles: 12, 16 or 22.
  Q_INVOKABLE int padding(int size) const;
  // Horizontal padding of the ghost style: 6, 10 or 16.
  Q_INVOKABLE int ghostPadding(int size) const;

 private:
  static int pick(int size, int small, int regular, int large);
};

}  // namespace quillmere
