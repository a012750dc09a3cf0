/*
 * Compares the variant list handed to the view with a full second copy of the shortcut card, so a
 * changed word, key or position in the table has to be repeated here. Reading through the maps
 * also pins the key names "title", "rows", "keys" and "description".
 */
#include "models/settings/ShortcutSettingsModel.h"

#include <gtest/gtest.h>

#include <QVariantMap>

namespace quillmere {
namespace {

TEST(ShortcutSettings, GroupsAndRowsExactlyAsTheCardShowsThem) {
  // The arrows are written as their UTF-8 bytes: E2 86 93 is U+2193, the down arrow. This matches
  // what toStdString gives back.
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> expected = {
      {"Move around",
       {{"J  /  \xE2\x86\x93", "Next conversation"},
        {"K  /  \xE2\x86\x91", "Previous conversation"},
        {"Ctrl+K", "Command palette"},
        {"Ctrl+F  /  /", "Search"},
        {"Ctrl+Alt+S", "Show or hide the sidebar"}}},
      {"Triage",
       {{"E", "Archive"}, {"#", "Delete"}, {"S", "Star"}, {"U", "Mark read or unread"}, {"Z", "Undo the last action"}}},
      {"Write",
       {{"C  /  Ctrl+N", "New message"},
        {"R", "Reply"},
        {"A", "Reply all"},
        {"F", "Forward"},
        {"Ctrl+\xE2\x86\xA9", "Send"},
        {"Esc", "Close the message"}}},
  };
  const QVariantList groups = ShortcutSettingsModel::groups();
  // Sizes are asserted before indexing, here and for each group's rows, so a missing entry ends
  // the test instead of reading past the list.
  ASSERT_EQ(groups.size(), qsizetype(expected.size()));
  for (size_t g = 0; g < expected.size(); ++g) {
    const QVariantMap group = groups[qsizetype(g)].toMap();
    EXPECT_EQ(group.value("title").toString().toStdString(), expected[g].first);
    const QVariantList rows = group.value("rows").toList();
    ASSERT_EQ(rows.size(), qsizetype(expected[g].second.size())) << expected[g].first;
    for (size_t r = 0; r < expected[g].second.size(); ++r) {
      const QVariantMap row = rows[qsizetype(r)].toMap();
      EXPECT_EQ(row.value("keys").toString().toStdString(), expected[g].second[r].first);
      EXPECT_EQ(row.value("description").toString().toStdString(), expected[g].second[r].second);
    }
  }
}

}  // namespace
}  // namespace quillmere
