// The transcript's rows as a view holds them: a delegate reads a row's
// roles when the row is inserted and again only when the model says the row
// changed. Whatever the change (a chat opened over another, a question
// asked, a new chat), such a view ends with only the last row marked latest.
#include "models/assistant/TranscriptModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QStringList>

#include <map>

namespace quillmere {
namespace {

class TranscriptModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using M = QAbstractItemModel;
    QObject::connect(&model_, &M::rowsInserted, [this](const QModelIndex&, int first, int last) {
      for (int row = first; row <= last; ++row) seen_.insert(seen_.begin() + row, read(row));
    });
    QObject::connect(&model_, &M::rowsRemoved, [this](const QModelIndex&, int first, int last) {
      seen_.erase(seen_.begin() + first, seen_.begin() + last + 1);
    });
    QObject::connect(&model_, &M::rowsMoved, [this](const QModelIndex&, int from, int, const QModelIndex&, int to) {
      Seen moved = seen_[static_cast<size_t>(from)];
      seen_.erase(seen_.begin() + from);
      seen_.insert(seen_.begin() + (to > from ? to - 1 : to), moved);
    });
    QObject::connect(&model_, &M::dataChanged, [this](const QModelIndex& top, const QModelIndex& bottom, const QList<int>& roles) {
      for (int row = top.row(); row <= bottom.row(); ++row) {
        if (roles.isEmpty() || roles.contains(TranscriptModel::IsLatestRole))
          seen_[static_cast<size_t>(row)].latest = read(row).latest;
      }
    });
  }

  // Turns named "q1 a1 q2 a2": q for a question, a for an answer; a name
  // keeps its id across steps.
  void apply(const QString& names) {
    std::vector<AssistantTurn> turns;
    for (const QString& name : names.split(' ', Qt::SkipEmptyParts)) {
      auto [at, added] = ids_.try_emplace(name, UUID::random());
      turns.push_back({.id = at->second,
                       .role = name.startsWith('q') ? AssistantTurn::Role::user : AssistantTurn::Role::assistant,
                       .text = name.toStdString()});
    }
    model_.apply(turns);
  }
  // What the view shows: each row's name, "*" after the one it takes for latest.
  QString shown() const {
    QStringList out;
    for (const Seen& row : seen_) out << nameOf(row.id) + (row.latest ? "*" : "");
    return out.join(' ');
  }

 private:
  struct Seen {
    QString id;
    bool latest = false;
  };
  Seen read(int row) const {
    const QModelIndex at = model_.index(row);
    return {at.data(TranscriptModel::IdRole).toString(), at.data(TranscriptModel::IsLatestRole).toBool()};
  }
  QString nameOf(const QString& id) const {
    for (const auto& [name, uuid] : ids_)
      if (QString::fromStdString(uuid.uuidString()) == id) return name;
    return "?";
  }

  TranscriptModel model_;
  QAbstractItemModelTester tester_{&model_, QAbstractItemModelTester::FailureReportingMode::Warning};
  std::vector<Seen> seen_;
  std::map<QString, UUID> ids_;
};

TEST_F(TranscriptModelTest, OnlyTheLastRowReadsAsLatestAfterEveryChange) {
  struct Step {
    const char* what;
    const char* turns;
    const char* shown;
  };
  const Step steps[] = {
      {"a stored chat opened on an empty pane", "q1 a1 q2 a2", "q1 a1 q2 a2*"},
      {"a question asked", "q1 a1 q2 a2 q3 a3", "q1 a1 q2 a2 q3 a3*"},
      {"another chat opened over it", "q4 a4 q5 a5", "q4 a4 q5 a5*"},
      {"a longer one opened over that", "q6 a6 q7 a7 q8 a8", "q6 a6 q7 a7 q8 a8*"},
      {"a chat that shares its first turns", "q6 a6 q9 a9", "q6 a6 q9 a9*"},
      {"a shorter chat", "q6 a6", "q6 a6*"},
      {"a new chat", "", ""},
  };
  for (const Step& step : steps) {
    apply(step.turns);
    EXPECT_EQ(shown().toStdString(), step.shown) << step.what;
  }
}

}  // namespace
}  // namespace quillmere
