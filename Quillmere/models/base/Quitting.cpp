#include "models/base/Quitting.h"

namespace quillmere {

Quitting& Quitting::shared() {
  static auto* quitting = new Quitting;  // never destroyed: the process ends without a teardown
  return *quitting;
}

}  // namespace quillmere
