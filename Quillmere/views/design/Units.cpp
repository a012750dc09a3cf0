/*
 * Hands QML one Units object, built on first request and kept.
 */
#include "views/design/Units.h"

#include "views/design/SharedWithQml.h"

namespace quillmere {

Units* Units::create(QQmlEngine*, QJSEngine*) {
  static Units* units = new Units;
  return sharedWithQml(*units);
}

}  // namespace quillmere
