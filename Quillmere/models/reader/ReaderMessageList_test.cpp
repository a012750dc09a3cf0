// The conversation column's rows: new message lists applied with the
// smallest change, under Qt's item-model tester, and the expansion rule.
#include "models/reader/ReaderMessageList.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace quillmere {
namespace {

std::vector<MessageDetail> messages(std::vector<std::int64_t> ids) {
  std::vector<MessageDetail> list;
  for (auto id : ids) {
    MessageDetail message;
    message.id = id;
    message.subject = "Message " + std::to_string(id);
    list.push_back(message);
  }
  return list;
}

std::vector<std::int64_t> ids(const ReaderMessageList& list) {
  std::vector<std::int64_t> out;
  for (int row = 0; row < list.rowCount(); ++row)
    out.push_back(list.data(list.index(row), ReaderMessageList::RowIDRole).toLongLong());
  return out;
}

TEST(ReaderMessageList, AppliesEachListWithTheSmallestChange) {
  ReaderMessageList list;
  QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy resets(&list, &QAbstractItemModel::modelReset);
  QSignalSpy inserts(&list, &QAbstractItemModel::rowsInserted);
  QSignalSpy removes(&list, &QAbstractItemModel::rowsRemoved);

  // Insertions and removals, each of a run of neighbouring rows.
  struct Step {
    std::vector<std::int64_t> ids;
    int inserted;
    int removed;
  };
  const std::vector<Step> steps = {
      {{1, 2, 3}, 1, 0},        // a conversation opens in one step
      {{1, 2, 3, 4}, 1, 0},     // a reply arrives
      {{1, 3, 4}, 0, 1},        // one leaves (moved elsewhere)
      {{0, 1, 3, 4, 5}, 2, 0},  // older and newer ones arrive
      {{0, 4}, 0, 2},           // two runs leave
      {{}, 0, 1},               // everything leaves
  };
  for (const auto& step : steps) {
    inserts.clear();
    removes.clear();
    list.setMessages(messages(step.ids));
    EXPECT_EQ(ids(list), step.ids);
    EXPECT_EQ(inserts.size(), step.inserted);
    EXPECT_EQ(removes.size(), step.removed);
  }
  EXPECT_EQ(resets.size(), 0);

  // A changed message is updated in place.
  list.setMessages(messages({1, 2}));
  QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);
  auto changed = messages({1, 2});
  changed[1].isBodyLoaded = true;
  list.setMessages(changed);
  ASSERT_GE(changes.size(), 1);
  EXPECT_EQ(changes.front().at(0).value<QModelIndex>().row(), 1);
  EXPECT_TRUE(list.data(list.index(1), ReaderMessageList::MessageRole).toMap().value("isBodyLoaded").toBool());

  // Kept rows in another order replace the list.
  list.setMessages(messages({2, 1}));
  EXPECT_EQ(ids(list), (std::vector<std::int64_t>{2, 1}));
  EXPECT_EQ(resets.size(), 1);
}

TEST(ReaderMessageList, AThousandMessagesWithOneLeavingAndOneArriving) {
  ReaderMessageList list;
  std::vector<std::int64_t> all;
  for (std::int64_t id = 1; id <= 1000; ++id) all.push_back(id);
  list.setMessages(messages(all));
  EXPECT_EQ(list.count(), 1000);
  all.erase(all.begin() + 500);
  all.push_back(1001);
  list.setMessages(messages(all));
  EXPECT_EQ(ids(list), all);
}

TEST(ReaderMessageList, ExpandedInTheSetOrAsTheOnlyMessage) {
  ReaderMessageList list;
  list.setMessages(messages({7}));
  EXPECT_TRUE(list.isExpanded(7));
  EXPECT_TRUE(list.data(list.index(0), ReaderMessageList::IsFirstRole).toBool());
  QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);
  list.setMessages(messages({7, 8}));
  EXPECT_FALSE(list.isExpanded(7));  // no longer the only one
  EXPECT_FALSE(changes.isEmpty());
  list.setExpanded({8});
  EXPECT_TRUE(list.data(list.index(1), ReaderMessageList::IsExpandedRole).toBool());
  EXPECT_FALSE(list.data(list.index(0), ReaderMessageList::IsExpandedRole).toBool());
  EXPECT_FALSE(list.data(list.index(1), ReaderMessageList::IsFirstRole).toBool());
}

// Another conversation with its expansion: the rows leaving are never told
// of a change of form (their views would be remade only to go), the new
// ones come in theirs, and a row that stays hears of its own change.
TEST(ReaderMessageList, MessagesWithTheirExpansionTellOnlyRowsThatStay) {
  ReaderMessageList list;
  QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
  list.setMessages(messages({1, 2, 3}), {1, 3});
  QSignalSpy changes(&list, &QAbstractItemModel::dataChanged);
  list.setMessages(messages({3, 4, 5}), {4});
  EXPECT_EQ(ids(list), (std::vector<std::int64_t>{3, 4, 5}));
  std::set<std::int64_t> toldOfForm;
  for (const auto& change : changes) {
    const auto roles = change.at(2).value<QList<int>>();
    if (!roles.contains(ReaderMessageList::IsExpandedRole)) continue;
    for (int row = change.at(0).value<QModelIndex>().row(); row <= change.at(1).value<QModelIndex>().row(); ++row)
      toldOfForm.insert(ids(list)[static_cast<size_t>(row)]);
  }
  EXPECT_EQ(toldOfForm, std::set<std::int64_t>{3});
  EXPECT_FALSE(list.isExpanded(3));
  EXPECT_TRUE(list.isExpanded(4));
  EXPECT_FALSE(list.isExpanded(5));
}

}  // namespace
}  // namespace quillmere
