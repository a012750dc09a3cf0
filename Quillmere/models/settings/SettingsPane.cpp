/*
 * Holds the fixed table of settings tabs and answers lookups from it. A name is first turned into
 * a pane, then the pane into its position, so old and unknown names also lead to a tab that
 * exists.
 */
#include "models/settings/SettingsPane.h"

#include <QVariantMap>

namespace quillmere {

// The position in this table is the tab index that the view uses, so moving a row moves the tab.
const std::array<SettingsTab, 9>& settingsTabs() {
  static constexpr std::array<SettingsTab, 9> tabs = {{
      {SettingsPane::general, "general", "General", "gearshape"},
      {SettingsPane::accounts, "accounts", "Accounts", "at"},
      {SettingsPane::ai, "ai", "AI", "sparkles"},
      {SettingsPane::agents, "agents", "Agents", "apple.terminal"},
      {SettingsPane::notifications, "notifications", "Notifications", "bell.badge"},
      {SettingsPane::rules, "rules", "Rules", "line.3.horizontal.decrease.circle"},
      {SettingsPane::snippets, "snippets", "Snippets", "text.quote"},
      {SettingsPane::privacy, "privacy", "Privacy", "hand.raised"},
      {SettingsPane::shortcuts, "shortcuts", "Shortcuts", "command"},
  }};
  return tabs;
}

SettingsPane settingsPane(std::string_view name) {
  // Checked apart from the table, so the old name still works without appearing as a tab.
  if (name == "connections") return SettingsPane::agents;
  for (const SettingsTab& tab : settingsTabs())
    if (tab.name == name) return tab.pane;
  return SettingsPane::general;
}

QVariantList SettingsTabs::tabs() {
  QVariantList list;
  for (const SettingsTab& tab : settingsTabs()) {
    auto text = [](std::string_view value) { return QString::fromUtf8(value.data(), qsizetype(value.size())); };
    list.append(QVariantMap{{QStringLiteral("name"), text(tab.name)},
                            {QStringLiteral("title"), text(tab.title)},
                            {QStringLiteral("symbol"), text(tab.symbol)}});
  }
  return list;
}

int SettingsTabs::indexOf(const QString& name) {
  const SettingsPane pane = settingsPane(name.toStdString());
  // Searching by pane, not by name, makes "connections" give 3, the index of agents.
  const auto& tabs = settingsTabs();
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i].pane == pane) return int(i);
  return 0;
}

}  // namespace quillmere
