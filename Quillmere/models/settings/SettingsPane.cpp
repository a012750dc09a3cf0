#include "models/settings/SettingsPane.h"

#include <QVariantMap>

namespace quillmere {

SettingsPane settingsPane(std::string_view name) {
  if (name == "accounts") return SettingsPane::accounts;
  if (name == "ai") return SettingsPane::ai;
  if (name == "agents" || name == "connections") return SettingsPane::agents;
  if (name == "notifications") return SettingsPane::notifications;
  if (name == "rules") return SettingsPane::rules;
  if (name == "snippets") return SettingsPane::snippets;
  if (name == "privacy") return SettingsPane::privacy;
  if (name == "shortcuts") return SettingsPane::shortcuts;
  return SettingsPane::general;
}

const std::array<SettingsTab, 9>& settingsTabs() {
  static constexpr std::array<SettingsTab, 9> tabs = {{
      {SettingsPane::general, "General", "gearshape"},
      {SettingsPane::accounts, "Accounts", "at"},
      {SettingsPane::ai, "AI", "sparkles"},
      {SettingsPane::agents, "Agents", "apple.terminal"},
      {SettingsPane::notifications, "Notifications", "bell.badge"},
      {SettingsPane::rules, "Rules", "line.3.horizontal.decrease.circle"},
      {SettingsPane::snippets, "Snippets", "text.quote"},
      {SettingsPane::privacy, "Privacy", "hand.raised"},
      {SettingsPane::shortcuts, "Shortcuts", "command"},
  }};
  return tabs;
}

QVariantList SettingsTabs::tabs() {
  QVariantList list;
  for (const SettingsTab& tab : settingsTabs()) {
    list.append(QVariantMap{{QStringLiteral("title"), QString::fromUtf8(tab.title.data(), qsizetype(tab.title.size()))},
                            {QStringLiteral("symbol"), QString::fromUtf8(tab.symbol.data(), qsizetype(tab.symbol.size()))}});
  }
  return list;
}

int SettingsTabs::indexOf(const QString& name) {
  const SettingsPane pane = settingsPane(name.toStdString());
  const auto& tabs = settingsTabs();
  for (size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i].pane == pane) return int(i);
  return 0;
}

}  // namespace quillmere
