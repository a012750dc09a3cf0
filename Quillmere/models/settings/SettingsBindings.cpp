/*
 * Keeps one shown value per bound setting in step with the settings file. A table gives each key
 * its fallback and accepted texts, and boundValue applies them to the stored JSON. The constructor
 * fills the values without signals; reload then compares a fresh reading with them and signals the
 * differences. Both the file watcher and setValue end in reload, so a value set here takes the
 * same path to the screen as one changed elsewhere. The shown values are indexed by BoundSetting,
 * which ties the table's order to the enumeration.
 */
#include "models/settings/SettingsBindings.h"

#include <algorithm>

#include "models/app/Preferences.h"
#include "models/app/SettingsWatcher.h"
#include "platform/SettingsWriter.h"

namespace quillmere {

namespace {

// The views end up in a static table, so rawValue must return text that lives as long as the
// program.
template <RawValueEnum E>
std::vector<std::string_view> rawValues() {
  std::vector<std::string_view> values;
  for (E value : allCases<E>()) values.push_back(rawValue(value));
  return values;
}

// The length is passed along because a string_view need not end in a null character.
QString qText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

// setValue looks an entry up by the enumerator's number, so a row out of order would write under
// another key. A new setting also needs the array sizes raised here and in the header, a property,
// and a case in notify.
const std::array<BoundSettingInfo, 11>& boundSettings() {
  using S = BoundSetting;
  static const std::array<BoundSettingInfo, 11> table = {{
      {S::appearance, "appearance", qText(rawValue(Preferences::Appearance::system)),
       rawValues<Preferences::Appearance>()},
      {S::markReadMode, "markReadMode", qText(rawValue(Preferences::MarkReadMode::immediately)),
       rawValues<Preferences::MarkReadMode>()},
      {S::defaultSendAccount, "defaultSendAccount", QString(), {}},
      {S::showMenuBarItem, "showMenuBarItem", true, {}},
      {S::listDensity, "listDensity", qText(rawValue(Preferences::Density::comfortable)),
       rawValues<Preferences::Density>()},
      {S::archiveUsedCodes, "archiveUsedCodes", true, {}},
      {S::mcpEnabled, "mcpEnabled", false, {}, /*numbersCount=*/false},
      {S::notificationsEnabled, "notificationsEnabled", true, {}},
      {S::notifyPeopleOnly, "notifyPeopleOnly", false, {}},
      {S::showDockBadge, "showDockBadge", true, {}},
      {S::lookUpSenderPictures, "lookUpSenderPictures", true, {}},
  }};
  return table;
}

QVariant boundValue(const BoundSettingInfo& info, const nlohmann::json& stored) {
  // The type of the fallback decides how the stored value is read, so each entry's fallback must
  // have the type its property shows.
  if (info.fallback.typeId() == QMetaType::Bool) {
    if (stored.is_boolean()) return stored.get<bool>();
    // A stored 1 is left to booleanValue for most switches, but for mcpEnabled it skips this step
    // and shows the fallback, false.
    if (info.numbersCount) {
      if (auto number = Preferences::booleanValue(stored)) return *number;
    }
    return info.fallback;
  }
  // An absent key arrives here as JSON null, which is not a string and so gives the fallback.
  if (!stored.is_string()) return info.fallback;
  const auto& text = stored.get_ref<const std::string&>();
  // The comparison is exact: "Dark" is not "dark" and shows as "system". An entry without choices,
  // such as defaultSendAccount, takes any text.
  if (!info.choices.empty() && std::find(info.choices.begin(), info.choices.end(), text) == info.choices.end())
    return info.fallback;
  return QString::fromStdString(text);
}

SettingsBindings::SettingsBindings(QObject* parent) : SettingsBindings(Settings::standard(), parent) {}

SettingsBindings::SettingsBindings(Settings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
  // Read once for all keys, so the values come from one state of the file.
  const nlohmann::json all = settings_.all();
  for (const auto& info : boundSettings()) {
    auto found = all.find(info.key);
    values_[size_t(info.setting)] = boundValue(info, found == all.end() ? nlohmann::json() : *found);
  }
  watcher_ = std::make_unique<SettingsWatcher>(settings_.file());
  // A report about this object's own write does no harm: reload finds equal values and signals
  // nothing.
  connect(watcher_.get(), &SettingsWatcher::changed, this, &SettingsBindings::reload);
}

// Defined here, where SettingsWatcher is a complete type; the header only declares it, and
// unique_ptr cannot delete an incomplete type.
SettingsBindings::~SettingsBindings() = default;

void SettingsBindings::reload() {
  const nlohmann::json all = settings_.all();
  for (const auto& info : boundSettings()) {
    auto found = all.find(info.key);
    QVariant now = boundValue(info, found == all.end() ? nlohmann::json() : *found);
    QVariant& shown = values_[size_t(info.setting)];
    if (now == shown) continue;
    // Stored before the signal, so a slot that reads the property gets the new value.
    shown = std::move(now);
    notify(info.setting);
  }
}

void SettingsBindings::setValue(BoundSetting setting, const QVariant& value) {
  const BoundSettingInfo& info = boundSettings()[size_t(setting)];
  nlohmann::json stored;
  if (info.fallback.typeId() == QMetaType::Bool) {
    // Checked by exact type, since QVariant would otherwise convert: the text "true" must not
    // switch a setting on.
    if (value.typeId() != QMetaType::Bool) return;
    stored = value.toBool();
  } else {
    if (value.typeId() != QMetaType::QString) return;
    stored = value.toString().toStdString();
    // Uses the reading rule as the test for writing: an accepted text comes back unchanged, while
    // "Dark" comes back as "system", differs from what was passed and is dropped.
    if (!info.choices.empty() && boundValue(info, stored) != value) return;
  }
  // Off this thread: a durable write takes a disk's sync; this process reads the value at once.
  SettingsWriter::shared().set(settings_.file(), std::string(info.key), stored);
  reload();
}

void SettingsBindings::notify(BoundSetting setting) {
  using S = BoundSetting;
  // Without a default case, the compiler can warn when a new enumerator has no signal here.
  switch (setting) {
    case S::appearance: return Q_EMIT appearanceChanged();
    case S::markReadMode: return Q_EMIT markReadModeChanged();
    case S::defaultSendAccount: return Q_EMIT defaultSendAccountChanged();
    case S::showMenuBarItem: return Q_EMIT showMenuBarItemChanged();
    case S::listDensity: return Q_EMIT listDensityChanged();
    case S::archiveUsedCodes: return Q_EMIT archiveUsedCodesChanged();
    case S::mcpEnabled: return Q_EMIT mcpEnabledChanged();
    case S::notificationsEnabled: return Q_EMIT notificationsEnabledChanged();
    case S::notifyPeopleOnly: return Q_EMIT notifyPeopleOnlyChanged();
    case S::showDockBadge: return Q_EMIT showDockBadgeChanged();
    case S::lookUpSenderPictures: return Q_EMIT lookUpSenderPicturesChanged();
  }
}

}  // namespace quillmere
