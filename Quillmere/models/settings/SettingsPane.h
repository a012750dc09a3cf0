#pragma once

#include <array>
#include <string_view>

#include <QObject>
#include <QString>
#include <QVariantList>

namespace quillmere {

// The tabs of the settings window, in their order.
enum class SettingsPane { general, accounts, ai, agents, notifications, rules, snippets, privacy, shortcuts };

// The pane a name stands for: exact, case-sensitive; "connections" is the
// old name of agents; every other string, "general" included, is general.
SettingsPane settingsPane(std::string_view name);

// What a tab shows: its title and symbol (a name of the design's symbols).
struct SettingsTab {
  SettingsPane pane;
  std::string_view title;
  std::string_view symbol;
};

// The nine tabs in order; tab i shows pane i.
const std::array<SettingsTab, 9>& settingsTabs();

// The tabs for the settings window's view. Main thread only.
class SettingsTabs : public QObject {
  Q_OBJECT
  // One map per tab: title, symbol.
  Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)

 public:
  using QObject::QObject;

  static QVariantList tabs();
  // The index of the tab that settingsPane(name) gives.
  Q_INVOKABLE static int indexOf(const QString& name);
};

}  // namespace quillmere
