#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>

#include "model/Date.h"
#include "store/ThreadQuery.h"

namespace quillmere {

class AppModel;
class Store;

// The conversations the model's current list holds: its rows when the list
// is complete, else the store's count of the whole list, since the rows
// stop at the list's limit. The rows alone when the count can't be read.
// One store read for a list longer than its rows. Main thread.
int conversationsInList(const AppModel& app);
// The same for a list of `rows` rows that stops at its limit: the store's
// count of `query`, never below the rows. Any thread.
int conversationsInList(Store& store, const ThreadQuery& query, Date now, int rows);

// The share of a run over `startCount` conversations handled once `left`
// remain: 0 to 1, 0 for a run over none.
double shareHandled(int startCount, int left);

// Counts the application model's current list (see conversationsInList)
// for the views that show the count while the list changes: a long list's
// count reads the store, which takes long on a large mailbox, so it is read
// on a worker and handed back by counted(). One per application model, so
// the views that show it share each count. Main thread only.
class ListCounter : public QObject {
  Q_OBJECT

 public:
  // The model's counter, made at the first call and owned by the model.
  static ListCounter* of(AppModel& app);
  // Counts the list shown unless it was counted already: a complete list
  // at once, a longer one on a worker. counted() follows when the count
  // changes; an answer for a list no longer shown is dropped.
  void count();
  // The last count; the rows until the first count of a long list comes.
  int value() const { return value_; }

 Q_SIGNALS:
  void counted();

 private:
  explicit ListCounter(AppModel& app);
  void take(int value);

  QPointer<AppModel> app_;
  int value_ = 0;
  // The list last counted: its version and query.
  std::optional<std::pair<qint64, ThreadQuery>> countedList_;
  std::uint64_t asked_ = 0;  // counts asked for; an answer to an earlier one is dropped
};

}  // namespace quillmere
