/*
 * Makes the one shared Motion and switches its reduced flag.
 */
#include "views/design/Motion.h"

#include "views/design/SharedWithQml.h"

namespace quillmere {

Motion& Motion::instance() {
  static Motion* motion = new Motion;
  return *motion;
}

Motion* Motion::create(QQmlEngine*, QJSEngine*) { return sharedWithQml(instance()); }

void Motion::setReduced(bool reduced) {
  if (reduced == reduced_) return;
  reduced_ = reduced;
  // Also the notifier of the move, step and stagger properties.
  Q_EMIT reducedChanged();
}

}  // namespace quillmere
