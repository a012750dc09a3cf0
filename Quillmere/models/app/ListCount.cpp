/*
 * Works out how many conversations the current list holds and what share of a run is done.
 * ListCounter takes a complete list's count from its rows at once and sends a longer one to a
 * worker, which reads the store through conversationsInList. Both results end in take(), which
 * signals only a changed value.
 */
#include "models/app/ListCount.h"

#include <algorithm>
#include <exception>

#include "models/app/AppModel.h"
#include "models/base/Background.h"
#include "store/ThreadCount.h"

namespace quillmere {

int conversationsInList(const AppModel& app) {
  const int rows = static_cast<int>(app.threads().size());
  if (app.isListComplete()) return rows;
  return conversationsInList(*app.store(), app.threadQuery(), app.now(), rows);
}

int conversationsInList(Store& store, const ThreadQuery& query, Date now, int rows) {
  try {
    return std::max(rows, threadCount(store, query, now));
  } catch (const std::exception&) {
    return rows;  // the best count at hand
  }
}

double shareHandled(int startCount, int left) {
  if (startCount < 1) return 0;
  // With 40 at the start and 10 left this gives 0.75; with 50 left, -0.25 is clamped to 0.
  return std::clamp((startCount - static_cast<double>(left)) / startCount, 0.0, 1.0);
}

ListCounter* ListCounter::of(AppModel& app) {
  if (auto* counter = app.findChild<ListCounter*>(QString(), Qt::FindDirectChildrenOnly)) return counter;
  return new ListCounter(app);
}

ListCounter::ListCounter(AppModel& app) : QObject(&app), app_(&app) {}

void ListCounter::count() {
  if (!app_) return take(0);
  auto list = std::pair(app_->version(), app_->threadQuery());
  if (countedList_ == list) return;
  countedList_ = list;
  // Raised before the complete-list return too, so a worker's answer for an earlier list can't
  // overwrite the rows taken here.
  const std::uint64_t asked = ++asked_;
  const int rows = static_cast<int>(app_->threads().size());
  if (app_->isListComplete()) return take(rows);
  if (value_ < rows) take(rows);
  Background::run(
      this,
      [store = app_->store(), query = std::move(list.second), now = app_->now(), rows](std::stop_token) {
        return conversationsInList(*store, query, now, rows);
      },
      [this, asked](int count) {
        if (asked == asked_) take(count);
      });
}

void ListCounter::take(int value) {
  if (value == value_) return;
  value_ = value;
  Q_EMIT counted();
}

}  // namespace quillmere
