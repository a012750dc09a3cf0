// The rows of an answer's card groups as the answer streams: rows gone from
// it stay marked leaving for the leave duration, keep their places among
// the others, and are the same rows again if they come back in time.
#include "models/assistant/AnswerItemsModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringList>

#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;

class AnswerItemsModelTest : public ::testing::Test {
 protected:
  void apply(const QString& ids) {
    std::vector<AnswerItemRow> rows;
    for (const QString& id : ids.split(' ', Qt::SkipEmptyParts)) rows.push_back({.id = id, .subject = "About " + id});
    model_.apply(std::move(rows));
  }
  // The rows as "a b- c": a leaving row ends in "-".
  QString shown() const {
    QStringList out;
    for (int i = 0; i < model_.rowCount(); ++i) {
      const QModelIndex at = model_.index(i);
      out << at.data(AnswerItemsModel::IdRole).toString() +
                 (at.data(AnswerItemsModel::LeavingRole).toBool() ? "-" : "");
    }
    return out.join(' ');
  }

  AnswerItemsModel model_;
  QAbstractItemModelTester tester_{&model_, QAbstractItemModelTester::FailureReportingMode::Warning};
};

TEST_F(AnswerItemsModelTest, LeavingRowsFadeInPlaceThenGo) {
  model_.setLeaveDuration(40);
  apply("a b c d");
  QSignalSpy removed(&model_, &QAbstractItemModel::rowsRemoved);
  QSignalSpy reset(&model_, &QAbstractItemModel::modelReset);

  struct Step {
    const char* ids;
    const char* shown;
    int count;
  };
  const Step steps[] = {
      {"a d c", "a b- d c", 3},       // b leaves in its place, d moves up past it
      {"e a d c", "e a b- d c", 4},   // a new row while b leaves
      {"e a c", "e a b- d- c", 3},    // d leaves too
      {"e a d c", "e a b- d c", 4},   // d is back before it is gone: the same row
  };
  for (const auto& step : steps) {
    apply(step.ids);
    EXPECT_EQ(shown(), step.shown) << step.ids;
    EXPECT_EQ(model_.count(), step.count) << step.ids;
  }
  EXPECT_EQ(removed.count(), 0);
  EXPECT_TRUE(testing::waitUntil([&] { return shown() == "e a d c"; }));
  EXPECT_EQ(removed.count(), 1);  // b alone: d's old departure drops nothing
  testing::processEventsFor(80ms);
  EXPECT_EQ(shown(), "e a d c");

  // Leaving again after a return starts a fresh departure.
  apply("e a c");
  EXPECT_EQ(shown(), "e a d- c");
  EXPECT_TRUE(testing::waitUntil([&] { return shown() == "e a c"; }));
  EXPECT_EQ(reset.count(), 0);
}

TEST_F(AnswerItemsModelTest, WithoutALeaveDurationRowsGoAtOnce) {
  apply("a b c");
  QSignalSpy count(&model_, &AnswerItemsModel::countChanged);
  apply("c a");
  EXPECT_EQ(shown(), "c a");
  EXPECT_EQ(count.count(), 1);
}

}  // namespace
}  // namespace quillmere
