/*
 * Checks the lookup from a pane's name to its enum value and the tab table behind the settings
 * view. The table is read twice, once as C++ structs and once as the variant list for the view,
 * and both are held against one expected list so that they cannot drift apart. Index lookups are
 * then checked against the positions in that list.
 */
#include "models/settings/SettingsPane.h"

#include <gtest/gtest.h>

#include <QVariantMap>

namespace quillmere {
namespace {

TEST(SettingsPane, NamesMapExactlyAndEverythingElseIsGeneral) {
  // Matching is exact: a capital letter or a stray space makes a name unknown, and unknown names
  // fall back to general. "connections" is a second name for agents, while "connection" is not.
  const std::pair<const char*, SettingsPane> cases[] = {
      {"general", SettingsPane::general},
      {"accounts", SettingsPane::accounts},
      {"ai", SettingsPane::ai},
      {"agents", SettingsPane::agents},
      {"connections", SettingsPane::agents},
      {"notifications", SettingsPane::notifications},
      {"rules", SettingsPane::rules},
      {"snippets", SettingsPane::snippets},
      {"privacy", SettingsPane::privacy},
      {"shortcuts", SettingsPane::shortcuts},
      {"", SettingsPane::general},
      {"Accounts", SettingsPane::general},
      {"AI", SettingsPane::general},
      {" rules", SettingsPane::general},
      {"shortcuts ", SettingsPane::general},
      {"connection", SettingsPane::general},
  };
  for (const auto& [name, pane] : cases) EXPECT_EQ(settingsPane(name), pane) << '"' << name << '"';
}

TEST(SettingsPane, NineTabsInOrderWithTitlesAndSymbols) {
  const std::tuple<SettingsPane, const char*, const char*> expected[] = {
      {SettingsPane::general, "General", "gearshape"},
      {SettingsPane::accounts, "Accounts", "at"},
      {SettingsPane::ai, "AI", "sparkles"},
      {SettingsPane::agents, "Agents", "apple.terminal"},
      {SettingsPane::notifications, "Notifications", "bell.badge"},
      {SettingsPane::rules, "Rules", "line.3.horizontal.decrease.circle"},
      {SettingsPane::snippets, "Snippets", "text.quote"},
      {SettingsPane::privacy, "Privacy", "hand.raised"},
      {SettingsPane::shortcuts, "Shortcuts", "command"},
  };
  const auto& tabs = settingsTabs();
  const QVariantList forView = SettingsTabs::tabs();
  // The loop indexes this list, so a wrong length has to end the test here.
  ASSERT_EQ(forView.size(), 9);
  for (size_t i = 0; i < tabs.size(); ++i) {
    const auto& [pane, title, symbol] = expected[i];
    EXPECT_EQ(tabs[i].pane, pane);
    EXPECT_EQ(tabs[i].title, title);
    EXPECT_EQ(tabs[i].symbol, symbol);
    EXPECT_EQ(forView[qsizetype(i)].toMap().value("title").toString(), title);
    // A title in lower case is also a pane name: "AI" becomes "ai", index 2.
    EXPECT_EQ(SettingsTabs::indexOf(QString::fromUtf8(title).toLower()), int(i));
    // The view places each pane by its name: every name leads back to its tab.
    const QString name = forView[qsizetype(i)].toMap().value("name").toString();
    EXPECT_EQ(SettingsTabs::indexOf(name), int(i)) << name.toStdString();
  }
  // The second name for agents has no tab of its own and lands on index 3.
  EXPECT_EQ(SettingsTabs::indexOf("connections"), 3);
  // The capital makes the name unknown, so the result is general's index 0 and not 8.
  EXPECT_EQ(SettingsTabs::indexOf("Shortcuts"), 0);
}

}  // namespace
}  // namespace quillmere
