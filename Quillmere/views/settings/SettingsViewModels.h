/*
 * Exposes the settings classes to QML without putting registration macros in their own headers.
 * Each struct is an empty carrier: QML_FOREIGN points the registration at the real class and
 * QML_NAMED_ELEMENT gives the name QML files write. The structs hold no state and QML works with
 * the foreign class itself, so behaviour is changed in the models and only names or creatability
 * here. Most types can be instantiated from QML; those marked uncreatable can still be named
 * there, for instance as a property's type, but their objects have to come from C++.
 */
#pragma once
// The settings window's C++ view models under their QML names.
#include <QtQml/qqmlregistration.h>

#include "models/settings/AccentPickerModel.h"
#include "models/settings/AccountsSettingsModel.h"
#include "models/settings/ConnectionSettings.h"
#include "models/settings/GeneralSettingsModel.h"
#include "models/settings/SettingsBindings.h"
#include "models/settings/SettingsPane.h"
#include "models/settings/ShortcutSettingsModel.h"
#include "models/settings/RulesSettingsModel.h"
#include "models/settings/SnippetSettingsModel.h"
#include "models/settings/NotificationSettingsModel.h"
#include "models/settings/PrivacySettingsModel.h"
#include "models/settings/AISettingsModel.h"

namespace quillmere {

struct SettingsBindingsForeign {
  // The gadget macro gives the struct a meta-object, which is where moc records the QML macros
  // below; without it nothing would be registered.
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

// Uncreatable, so that QML cannot make a second store beside the application's; the string is the
// error QML reports on an attempt.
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

// The one type here whose QML name differs from its class: QML must write ConnectionSettingsModel,
// and renaming either side does not carry over to the other.
struct ConnectionSettingsForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::ConnectionSettings)
  QML_NAMED_ELEMENT(ConnectionSettingsModel)
};

// ---- Accounts ----
struct AccountsSettingsModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::AccountsSettingsModel)
  QML_NAMED_ELEMENT(AccountsSettingsModel)
};

struct AccountEditorModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::AccountEditorModel)
  QML_NAMED_ELEMENT(AccountEditorModel)
  QML_UNCREATABLE("The accounts pane makes the editor.")
};

// ---- Rules ----
struct RulesSettingsModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::RulesSettingsModel)
  QML_NAMED_ELEMENT(RulesSettingsModel)
};

struct RuleEditorModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::RuleEditorModel)
  QML_NAMED_ELEMENT(RuleEditorModel)
  QML_UNCREATABLE("The rules pane opens the editor.")
};

// ---- Snippets ----
struct SnippetSettingsModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::SnippetSettingsModel)
  QML_NAMED_ELEMENT(SnippetSettingsModel)
};

// ---- Notifications ----
struct NotificationSettingsModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::NotificationSettingsModel)
  QML_NAMED_ELEMENT(NotificationSettingsModel)
};

// ---- Privacy ----
struct PrivacySettingsModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::PrivacySettingsModel)
  QML_NAMED_ELEMENT(PrivacySettingsModel)
};

// ---- AI ----
struct AISettingsModelForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::AISettingsModel)
  QML_NAMED_ELEMENT(AISettingsModel)
};

}  // namespace quillmere
