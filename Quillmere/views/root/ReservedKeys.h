#pragma once

#include <QObject>

class QWindow;

namespace quillmere {

// Keys that belong to the window's own commands wherever the keyboard is.
// Under the X11 key scheme a focused text field or editor claims Ctrl+K
// (delete to the end of the line) ahead of the shortcuts; the command
// palette's key must win there too, so no item of the window may claim it.
// Main thread only.
class ReservedKeys : public QObject {
  Q_OBJECT

 public:
  // Filters the window's keys for as long as it lives; the window owns it.
  static ReservedKeys* install(QWindow* window);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit ReservedKeys(QObject* parent) : QObject(parent) {}
};

}  // namespace quillmere
