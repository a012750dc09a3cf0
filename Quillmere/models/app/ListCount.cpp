#include "models/app/ListCount.h"

#include <algorithm>
#include <exception>

#include "models/app/AppModel.h"
#include "store/ThreadCount.h"

namespace quillmere {

int conversationsInList(const AppModel& app) {
  const int rows = static_cast<int>(app.threads().size());
  if (app.isListComplete()) return rows;
  try {
    return std::max(rows, threadCount(*app.store(), app.threadQuery(), app.now()));
  } catch (const std::exception&) {
    return rows;  // the best count at hand
  }
}

}  // namespace quillmere
