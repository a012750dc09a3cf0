#pragma once

#include <array>
#include <string_view>

#include <QObject>
#include <QString>
#include <QVariantList>

namespace quillmere {

// The panes of the settings window.
enum class SettingsPane { general, accounts, ai, agents, notifications, rules, snippets, privacy, shortcuts };

// What a tab shows: the pane, its name (which the window's view places the
// pane by), its title and symbol (a name of the design's symbols).
struct SettingsTab {
  SettingsPane pane;
  std::string_view name;
  std::string_view title;
  std::string_view symbol;
};

// Every pane once, in the order of the tabs; tab i shows pane i.
const std::array<SettingsTab, 9>& settingsTabs();

// The pane a name stands for: a tab's name, exact and case-sensitive;
// "connections" is the old name of agents; every other string is general.
SettingsPane settingsPane(std::string_view name);

// The tabs for the settings window's view. Main thread only.
class SettingsTabs : public QObject {
  Q_OBJECT
  // One map per tab: name, title, symbol.
  Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)

 public:
  using QObject::QObject;

  static QVariantList tabs();
  // The index of the tab that settingsPane(name) gives.
  Q_INVOKABLE static int indexOf(const QString& name);
};

}  // namespace quillmere
