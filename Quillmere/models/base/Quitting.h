#pragma once

#include <QObject>

namespace quillmere {

// The application's quit as the models hear it. Quitting ends the process
// with no teardown (nothing is destroyed, no event loop turns again), so
// what must be kept, a composer's text typed since its last save, is written
// by a handler of aboutToQuit(), at once and on the main thread, before
// announce() returns. Main thread only.
class Quitting : public QObject {
  Q_OBJECT

 public:
  static Quitting& shared();

  // Tells every handler.
  void announce() { Q_EMIT aboutToQuit(); }

 Q_SIGNALS:
  void aboutToQuit();
};

}  // namespace quillmere
