// The palette's rows change in place: a view that applies the signals the
// rows send ends with the new list, rows that stay are neither removed nor
// inserted again (so their delegates stay), and a row that stays but shows
// another title is redrawn.
#include "models/palette/PaletteRows.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace quillmere {
namespace {

// "a b:Title c" lists commands a, b and c; b's title is "Title", the
// others' their id.
std::vector<PaletteCommand> commandsOf(const std::string& spec) {
  std::vector<PaletteCommand> commands;
  std::istringstream words(spec);
  for (std::string word; words >> word;) {
    const size_t colon = word.find(':');
    PaletteCommand command;
    command.id = word.substr(0, colon);
    command.title = colon == std::string::npos ? command.id : word.substr(colon + 1);
    commands.push_back(command);
  }
  return commands;
}

std::vector<const PaletteCommand*> pointersTo(const std::vector<PaletteCommand>& commands) {
  std::vector<const PaletteCommand*> pointers;
  for (const auto& command : commands) pointers.push_back(&command);
  return pointers;
}

// What a list view holds after applying the rows' signals.
struct MirrorView {
  explicit MirrorView(PaletteRows& rows) : rows(rows) {
    QObject::connect(&rows, &PaletteRows::rowsInserted, [this](const QModelIndex&, int first, int last) {
      for (int row = first; row <= last; ++row) {
        ids.insert(ids.begin() + row, this->rows.data(this->rows.index(row), PaletteRows::CommandIDRole).toString());
        ++inserted;
      }
    });
    QObject::connect(&rows, &PaletteRows::rowsRemoved, [this](const QModelIndex&, int first, int last) {
      ids.erase(ids.begin() + first, ids.begin() + last + 1);
      removed += last - first + 1;
    });
    QObject::connect(&rows, &PaletteRows::dataChanged, [this](const QModelIndex& from, const QModelIndex& to) {
      for (int row = from.row(); row <= to.row(); ++row) redrawn.insert(ids[static_cast<size_t>(row)].toStdString());
    });
    QObject::connect(&rows, &PaletteRows::modelReset, [this] { ++resets; });
  }
  PaletteRows& rows;
  std::vector<QString> ids;
  int inserted = 0;
  int removed = 0;
  int resets = 0;
  std::set<std::string> redrawn;
};

TEST(PaletteRowsTest, ChangesApplyInPlace) {
  struct Case {
    const char* name;
    const char* before;
    const char* after;
    int removed;
    int inserted;
    std::set<std::string> redrawn;
  };
  const Case cases[] = {
      {"a letter narrows the list", "a b c d e", "b d", 3, 0, {}},
      {"a deleted letter widens it", "b d", "a b c d e", 0, 3, {}},
      {"from nothing", "", "a b", 0, 2, {}},
      {"to nothing", "a b", "", 2, 0, {}},
      {"the search entry moves from first to last", "search:S1 a b c", "a b search:S2", 2, 1, {}},
      {"the search entry's text changes where it stands", "a b search:S1", "a search:S2", 1, 0, {"search"}},
      {"a title changes in place", "a b:Star c", "a b:Unstar c", 0, 0, {"b"}},
      {"two rows swap", "a b c", "b a c", 1, 1, {}},
      {"rows come and go at once", "a b c d", "x b y d z", 2, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaletteRows rows;
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const std::vector<PaletteCommand> before = commandsOf(c.before);
    rows.show(pointersTo(before));
    MirrorView view(rows);
    for (int row = 0; row < rows.count(); ++row)
      view.ids.push_back(rows.data(rows.index(row), PaletteRows::CommandIDRole).toString());

    // Built anew, as the model's list is: equal ids, other objects.
    const std::vector<PaletteCommand> after = commandsOf(c.after);
    rows.show(pointersTo(after));
    std::vector<QString> expected;
    for (const auto& command : after) expected.push_back(QString::fromStdString(command.id));
    EXPECT_EQ(view.ids, expected);
    EXPECT_EQ(view.removed, c.removed);
    EXPECT_EQ(view.inserted, c.inserted);
    EXPECT_EQ(view.resets, 0);
    EXPECT_EQ(view.redrawn, c.redrawn);
    // Every row reads the new commands.
    for (int row = 0; row < rows.count(); ++row) {
      EXPECT_EQ(rows.commands()[static_cast<size_t>(row)], &after[static_cast<size_t>(row)]);
      EXPECT_EQ(rows.data(rows.index(row), PaletteRows::TitleRole).toString().toStdString(),
                after[static_cast<size_t>(row)].title);
    }
  }
}

}  // namespace
}  // namespace quillmere
