#pragma once
// The settings window's C++ view models under their QML names.
#include <QtQml/qqmlregistration.h>

#include "models/AccentPickerModel.h"
#include "models/ConnectionSettings.h"
#include "models/GeneralSettingsModel.h"
#include "models/SettingsBindings.h"
#include "models/SettingsPane.h"
#include "models/ShortcutSettingsModel.h"

namespace quillmere {

struct SettingsBindingsForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::SettingsBindings)
  QML_NAMED_ELEMENT(SettingsBindings)
};

struct SettingsTabsForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::SettingsTabs)
  QML_NAMED_ELEMENT(SettingsTabs)
};

struct GeneralSettingsModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::GeneralSettingsModel)
  QML_NAMED_ELEMENT(GeneralSettingsModel)
};

struct AccentStoreForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::AccentStore)
  QML_NAMED_ELEMENT(AccentStore)
  QML_UNCREATABLE("The accent store is the application's.")
};

struct AccentPickerModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::AccentPickerModel)
  QML_NAMED_ELEMENT(AccentPickerModel)
};

struct CustomAccentButtonModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::CustomAccentButtonModel)
  QML_NAMED_ELEMENT(CustomAccentButtonModel)
};

struct ShortcutSettingsModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::ShortcutSettingsModel)
  QML_NAMED_ELEMENT(ShortcutSettingsModel)
};

struct ConnectionSettingsForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::ConnectionSettings)
  QML_NAMED_ELEMENT(ConnectionSettingsModel)
};

}  // namespace quillmere
