// A record list shows each field as a role and applies a new list in place:
// a view that follows its signals ends with the new records, and a record
// that stays keeps its row (and the view its delegate), redrawn only when a
// field changed.
#include "models/base/RecordListModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <sstream>
#include <string>

namespace quillmere {
namespace {

// "a b:Title c" lists records a, b and c; b's title is "Title", the others'
// their id.
QVariantList recordsOf(const std::string& spec) {
  QVariantList records;
  std::istringstream words(spec);
  for (std::string word; words >> word;) {
    const size_t colon = word.find(':');
    const std::string id = word.substr(0, colon);
    const std::string title = colon == std::string::npos ? id : word.substr(colon + 1);
    records.append(QVariantMap{{"id", QString::fromStdString(id)}, {"title", QString::fromStdString(title)}});
  }
  return records;
}

// The "id:title" of each row as a view that applies the signals holds them.
struct MirrorView {
  explicit MirrorView(RecordListModel& model) : model(model) {
    for (int row = 0; row < model.count(); ++row) rows.insert(rows.begin() + row, text(row));
    QObject::connect(&model, &RecordListModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
      for (int row = first; row <= last; ++row) rows.insert(rows.begin() + row, text(row));
      changes += last - first + 1;
    });
    QObject::connect(&model, &RecordListModel::rowsRemoved, [this](const QModelIndex&, int first, int last) {
      rows.erase(rows.begin() + first, rows.begin() + last + 1);
      changes += last - first + 1;
    });
    QObject::connect(&model, &RecordListModel::dataChanged, [this](const QModelIndex& from, const QModelIndex& to) {
      for (int row = from.row(); row <= to.row(); ++row) rows[static_cast<size_t>(row)] = text(row);
      changes += to.row() - from.row() + 1;
    });
    QObject::connect(&model, &RecordListModel::modelReset, [this] { changes += 1000; });
  }
  std::string text(int row) const {
    const auto roles = model.roleNames();
    return (model.data(model.index(row), roles.key("id")).toString() + ":" +
            model.data(model.index(row), roles.key("title")).toString())
        .toStdString();
  }
  std::string joined() const {
    std::string out;
    for (const auto& row : rows) out += (out.empty() ? "" : " ") + row;
    return out;
  }
  RecordListModel& model;
  std::vector<std::string> rows;
  int changes = 0;  // rows inserted, removed or redrawn
};

TEST(RecordListModelTest, NewRecordsApplyInPlace) {
  struct Case {
    const char* name;
    const char* before;
    const char* after;
    const char* shown;
    int changes;
  };
  const Case cases[] = {
      {"the same list sends nothing", "a b", "a b", "a:a b:b", 0},
      {"a field changes in place", "a b c", "a b:Read c", "a:a b:Read c:c", 1},
      {"one arrives at the top", "a b", "n a b", "n:n a:a b:b", 1},
      {"one leaves from the middle", "a b c", "a c", "a:a c:c", 1},
      {"from nothing and to nothing", "", "a", "a:a", 1},
      {"to nothing", "a b", "", "", 2},
      {"two swap", "a b c", "b a c", "b:b a:a c:c", 2},
      {"a key listed twice shows twice", "a b", "a b a", "a:a b:b a:a", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordListModel model({"id", "title"}, QStringLiteral("id"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRecords(recordsOf(c.before));
    MirrorView view(model);
    QSignalSpy counts(&model, &RecordListModel::countChanged);

    const bool changed = model.setRecords(recordsOf(c.after));
    EXPECT_EQ(changed, view.changes > 0);
    EXPECT_EQ(view.joined(), c.shown);
    EXPECT_EQ(view.changes, c.changes);
    EXPECT_EQ(model.records(), recordsOf(c.after));
    EXPECT_EQ(counts.size(), recordsOf(c.before).size() == recordsOf(c.after).size() ? 0 : 1);
  }
}

TEST(RecordListModelTest, ARowReadsAsItsRecord) {
  RecordListModel model({"id", "title", "unread"}, QStringLiteral("id"));
  model.setRecords({QVariantMap{{"id", 7}, {"title", "Seven"}}});
  EXPECT_EQ(model.get(0), (QVariantMap{{"id", 7}, {"title", "Seven"}}));
  EXPECT_TRUE(model.get(1).isEmpty());
  EXPECT_TRUE(model.get(-1).isEmpty());
  // A field the record lacks reads as nothing, not as another field.
  EXPECT_FALSE(model.data(model.index(0), model.roleNames().key("unread")).isValid());
}

}  // namespace
}  // namespace quillmere
