/*
 * Creates the log named "app" on first use and hands every caller the same one.
 */
#include "models/app/AppLog.h"

namespace quillmere {

const Log& appLog() {
  static const Log log(kApplicationID, "app");
  return log;
}

}  // namespace quillmere
