/*
 * Makes the shared log at the first call, once even under concurrent callers.
 */
#include "models/base/AppLog.h"

namespace quillmere {

const Log& appLog() {
  static const Log log(kApplicationID, "app");
  return log;
}

}  // namespace quillmere
