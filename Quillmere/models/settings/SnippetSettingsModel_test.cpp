// The Snippets pane over the application model: every keystroke reaches the
// settings file, and what a later start reads back.
#include "models/settings/SnippetSettingsModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "models/testing/AppModelFixture.h"
#include "platform/Settings.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;

// Runs the pane on the fixture's application model, with helpers that look past both of them: one
// at the raw stored JSON, the other at what a newly built model loads.
class SnippetSettingsTest : public AppModelFixture {
 protected:
  void SetUp() override {
    // The base goes first, because the next line reads its model.
    AppModelFixture::SetUp();
    pane.setApp(model.get());
  }
  // What a fresh start of the application reads.
  static std::vector<Snippet> afterRestart() {
    // A second model is built instead of asking the running one, so its snippets must have come
    // through the stored settings.
    AppModel::Options options;
    options.directory = std::filesystem::temp_directory_path() / "unused";
    options.demo = true;
    return AppModel(options).snippets();
  }
  static std::vector<std::string> names(const std::vector<Snippet>& snippets) {
    std::vector<std::string> out;
    for (const auto& snippet : snippets) out.push_back(snippet.name);
    return out;
  }
  static nlohmann::json stored() { return Settings::standard().value("snippets"); }

  SnippetSettingsModel pane;
};

TEST_F(SnippetSettingsTest, EveryKeystrokeStoresTheWholeListAndKeepsTheRows) {
  ASSERT_EQ(pane.ids().size(), 2);  // the built-ins
  const QString first = pane.ids()[0];
  // The spies are created after SetUp has attached the model, so they count only the signals of
  // the edits below.
  QSignalSpy rows(&pane, &SnippetSettingsModel::idsChanged);
  QSignalSpy values(&pane, &SnippetSettingsModel::snippetsChanged);
  for (const QString& typed : {QString("T"), QString("Ta"), QString("Ta\n{first_name}")}) {
    pane.setText(first, typed);
    EXPECT_EQ(stored()[0]["text"], typed.toStdString());  // on disk before the next key
  }
  // An empty name is stored as it is, and the snippet stays in the list.
  pane.setName(first, "");
  EXPECT_EQ(stored()[0]["name"], "");
  EXPECT_EQ(stored().size(), 2u);
  EXPECT_EQ(rows.count(), 0);
  // Three texts and one name make four value changes, while the zero above shows that the rows
  // were never rebuilt.
  EXPECT_EQ(values.count(), 4);

  // 1 << 20 is 1,048,576 characters: a text of this size must come back from the settings uncut.
  const std::string big(1 << 20, 'x');
  pane.setText(pane.ids()[1], QString::fromStdString(big));
  EXPECT_EQ(afterRestart()[1].text, big);
}

TEST_F(SnippetSettingsTest, AddedSnippetsAreDistinctAndAnEmptyListSurvivesARestart) {
  pane.add();
  pane.add();
  ASSERT_EQ(pane.ids().size(), 4);
  // Both have the same name and text, so only the ids can tell them apart.
  EXPECT_NE(pane.ids()[2], pane.ids()[3]);
  EXPECT_EQ(names(model->snippets()), (std::vector<std::string>{"Thanks", "Follow up", "New snippet", "New snippet"}));
  // Removing the first of the twins must leave this one, which moves from index 3 to 2.
  const QString kept = pane.ids()[3];
  pane.remove(pane.ids()[2]);
  ASSERT_EQ(pane.ids().size(), 3);
  EXPECT_EQ(pane.ids()[2], kept);

  while (!pane.ids().isEmpty()) pane.remove(pane.ids()[0]);
  EXPECT_TRUE(pane.snippets().isEmpty());
  // An empty array is stored, not a missing value. The difference matters at the next start, where
  // a missing list brings the built-ins back.
  EXPECT_EQ(stored(), nlohmann::json::array());
  EXPECT_TRUE(afterRestart().empty());
}

TEST_F(SnippetSettingsTest, AMissingOrUnreadableListStartsWithTheBuiltIns) {
  // In order: no value, a string, an object, an entry without an id and an entry whose id does not
  // parse.
  const nlohmann::json unreadable[] = {
      nullptr,
      "Thanks",
      nlohmann::json::object(),
      nlohmann::json::array({{{"name", "No id"}, {"text", ""}}}),
      nlohmann::json::array({{{"id", "not a uuid"}, {"name", "A"}, {"text", ""}}}),
  };
  for (const auto& value : unreadable) {
    // Null stands for a missing setting, so the key is removed instead of being set to null.
    if (value.is_null()) {
      Settings::standard().remove("snippets");
    } else {
      setSetting("snippets", value);
    }
    EXPECT_EQ(names(afterRestart()), (std::vector<std::string>{"Thanks", "Follow up"})) << value.dump();
  }
}

}  // namespace
}  // namespace quillmere
