#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariant>

#include "platform/Settings.h"

namespace quillmere {

class SettingsWatcher;

// The keys the settings panes edit directly, with the value each shows
// while the key is absent or holds something its readers do not accept.
enum class BoundSetting {
  appearance,
  markReadMode,
  defaultSendAccount,
  showMenuBarItem,
  listDensity,
  archiveUsedCodes,
  mcpEnabled,
  notificationsEnabled,
  notifyPeopleOnly,
  showDockBadge,
  lookUpSenderPictures,
};

struct BoundSettingInfo {
  BoundSetting setting;
  std::string_view key;
  // A Boolean, or a text (for enumerations, one of `choices`).
  QVariant fallback;
  // The texts an enumeration accepts; empty: any text.
  std::vector<std::string_view> choices;
  // Whether a number counts as a Boolean (non-zero is on), as the
  // application's readers take it; the agent server takes only true/false.
  bool numbersCount = true;
};

// The one table of the bound keys, in BoundSetting's order. Their readers
// elsewhere (Preferences, the agent server) read the same defaults.
const std::array<BoundSettingInfo, 11>& boundSettings();

// What a stored JSON value shows as in the panes: the value itself when
// the key's readers would take it, else the key's fallback.
QVariant boundValue(const BoundSettingInfo& info, const nlohmann::json& stored);

// The panes' live view of the settings file: one property per bound key,
// read with its fallback and written to the file at once on every set. A
// change made elsewhere (another window, the application model, another
// process) shows after the file watcher tells of it. Reading never writes
// the file: a file with values of the wrong type is left as it is until the
// user chooses. Main thread only.
class SettingsBindings : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
  Q_PROPERTY(QString markReadMode READ markReadMode WRITE setMarkReadMode NOTIFY markReadModeChanged)
  Q_PROPERTY(QString defaultSendAccount READ defaultSendAccount WRITE setDefaultSendAccount NOTIFY
                 defaultSendAccountChanged)
  Q_PROPERTY(bool showMenuBarItem READ showMenuBarItem WRITE setShowMenuBarItem NOTIFY showMenuBarItemChanged)
  Q_PROPERTY(QString listDensity READ listDensity WRITE setListDensity NOTIFY listDensityChanged)
  Q_PROPERTY(bool archiveUsedCodes READ archiveUsedCodes WRITE setArchiveUsedCodes NOTIFY archiveUsedCodesChanged)
  Q_PROPERTY(bool mcpEnabled READ mcpEnabled WRITE setMcpEnabled NOTIFY mcpEnabledChanged)
  Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled WRITE setNotificationsEnabled NOTIFY
                 notificationsEnabledChanged)
  Q_PROPERTY(bool notifyPeopleOnly READ notifyPeopleOnly WRITE setNotifyPeopleOnly NOTIFY notifyPeopleOnlyChanged)
  Q_PROPERTY(bool showDockBadge READ showDockBadge WRITE setShowDockBadge NOTIFY showDockBadgeChanged)
  Q_PROPERTY(bool lookUpSenderPictures READ lookUpSenderPictures WRITE setLookUpSenderPictures NOTIFY
                 lookUpSenderPicturesChanged)

 public:
  // Over the standard settings file (the one the readers use).
  explicit SettingsBindings(QObject* parent = nullptr);
  explicit SettingsBindings(Settings settings, QObject* parent = nullptr);
  ~SettingsBindings() override;

  QVariant value(BoundSetting setting) const { return values_[size_t(setting)]; }
  // Writes the value under its key (also when it equals the shown one) and
  // shows it. A text an enumeration does not accept, or a value of the
  // wrong type, is ignored. A file that cannot be written is logged and
  // the stored value keeps showing.
  void setValue(BoundSetting setting, const QVariant& value);
  // Reads the file again; signals each value that changed.
  void reload();

  QString appearance() const { return text(BoundSetting::appearance); }
  void setAppearance(const QString& value) { setValue(BoundSetting::appearance, value); }
  QString markReadMode() const { return text(BoundSetting::markReadMode); }
  void setMarkReadMode(const QString& value) { setValue(BoundSetting::markReadMode, value); }
  QString defaultSendAccount() const { return text(BoundSetting::defaultSendAccount); }
  void setDefaultSendAccount(const QString& value) { setValue(BoundSetting::defaultSendAccount, value); }
  bool showMenuBarItem() const { return flag(BoundSetting::showMenuBarItem); }
  void setShowMenuBarItem(bool value) { setValue(BoundSetting::showMenuBarItem, value); }
  QString listDensity() const { return text(BoundSetting::listDensity); }
  void setListDensity(const QString& value) { setValue(BoundSetting::listDensity, value); }
  bool archiveUsedCodes() const { return flag(BoundSetting::archiveUsedCodes); }
  void setArchiveUsedCodes(bool value) { setValue(BoundSetting::archiveUsedCodes, value); }
  bool mcpEnabled() const { return flag(BoundSetting::mcpEnabled); }
  void setMcpEnabled(bool value) { setValue(BoundSetting::mcpEnabled, value); }
  bool notificationsEnabled() const { return flag(BoundSetting::notificationsEnabled); }
  void setNotificationsEnabled(bool value) { setValue(BoundSetting::notificationsEnabled, value); }
  bool notifyPeopleOnly() const { return flag(BoundSetting::notifyPeopleOnly); }
  void setNotifyPeopleOnly(bool value) { setValue(BoundSetting::notifyPeopleOnly, value); }
  bool showDockBadge() const { return flag(BoundSetting::showDockBadge); }
  void setShowDockBadge(bool value) { setValue(BoundSetting::showDockBadge, value); }
  bool lookUpSenderPictures() const { return flag(BoundSetting::lookUpSenderPictures); }
  void setLookUpSenderPictures(bool value) { setValue(BoundSetting::lookUpSenderPictures, value); }

 Q_SIGNALS:
  void appearanceChanged();
  void markReadModeChanged();
  void defaultSendAccountChanged();
  void showMenuBarItemChanged();
  void listDensityChanged();
  void archiveUsedCodesChanged();
  void mcpEnabledChanged();
  void notificationsEnabledChanged();
  void notifyPeopleOnlyChanged();
  void showDockBadgeChanged();
  void lookUpSenderPicturesChanged();

 private:
  QString text(BoundSetting setting) const { return value(setting).toString(); }
  bool flag(BoundSetting setting) const { return value(setting).toBool(); }
  void notify(BoundSetting setting);

  Settings settings_;
  std::unique_ptr<SettingsWatcher> watcher_;
  std::array<QVariant, 11> values_;
};

}  // namespace quillmere
