import QtQuick
import QtQuick.Controls
import Quillmere

// The General pane: appearance and accent, reading, sending, running in
// the background and at login, and Quillmere itself. What each row does is
// decided by GeneralSettingsModel.
SettingsForm {
    id: pane

    required property var model
    required property var bindings
    readonly property alias general: general

    objectName: "generalSettings"

    GeneralSettingsModel {
        id: general
        app: pane.model
        bindings: pane.bindings
    }
    Component.onCompleted: general.shown()

    SettingsSection {
        footer: "People shows mail written by a person. Updates collects notifications, receipts and newsletters."

        SettingsPicker {
            objectName: "appearancePicker"
            label: "Appearance"
            options: general.appearanceOptions
            currentIndex: general.appearanceIndex
            onActivated: index => general.appearanceIndex = index
        }
        SettingsRow {
            label: "Accent colour"
            AccentPicker {}
        }
        SettingsPicker {
            objectName: "inboxSplitPicker"
            label: "Open Inbox on"
            options: general.inboxSplitOptions
            currentIndex: general.inboxSplitIndex
            onActivated: index => general.inboxSplitIndex = index
        }
    }

    SettingsSection {
        header: "Reading"

        SettingsPicker {
            objectName: "markReadPicker"
            label: "Mark as read"
            options: general.markReadOptions
            currentIndex: general.markReadIndex
            onActivated: index => general.markReadIndex = index
        }
        SettingsPicker {
            objectName: "densityPicker"
            label: "List density"
            options: general.densityOptions
            currentIndex: general.densityIndex
            onActivated: index => general.densityIndex = index
        }
        SettingsSwitch {
            objectName: "archiveCodesSwitch"
            label: "Archive sign-in code emails after copying the code"
            checked: general.archiveCodes
            onToggled: on => general.archiveCodes = on
        }
    }

    SettingsSection {
        header: "Sending"

        SettingsPicker {
            objectName: "accountPicker"
            label: "Send new messages from"
            options: general.accountOptions
            currentIndex: general.accountIndex
            onActivated: index => general.accountIndex = index
        }
        SettingsPicker {
            objectName: "undoSendPicker"
            label: "Undo Send window"
            options: general.undoSendOptions
            currentIndex: general.undoSendIndex
            onActivated: index => general.undoSendIndex = index
        }
    }

    SettingsSection {
        footer: "Closing the window keeps Quillmere running, so mail keeps syncing, scheduled messages still go out and notifications still arrive. Quit from the tray icon or with Ctrl+Q to stop it."

        SettingsSwitch {
            objectName: "trayIconSwitch"
            label: "Show Quillmere in the system tray"
            checked: general.showMenuBarItem
            onToggled: on => general.showMenuBarItem = on
        }
        SettingsSwitch {
            objectName: "launchAtLoginSwitch"
            label: "Open Quillmere when you log in"
            note: general.loginError
            checked: general.launchAtLogin
            onToggled: on => general.launchAtLogin = on
        }
    }

    SettingsSection {
        header: "Quillmere"

        // Updates come from the system's package manager, so the pane has no
        // update switch or check of its own.
        SettingsRow {
            label: "Version"
            TextEdit {
                objectName: "versionText"
                text: general.versionText
                readOnly: true
                selectByMouse: true
                font: Typography.text
                color: Theme.tertiaryText
                selectionColor: pane.palette.highlight
            }
        }
        SettingsRow {
            label: "Website"
            SettingsLink {
                objectName: "websiteLink"
                text: general.websiteTitle
                onClicked: general.openWebsite()
            }
        }
        SettingsRow {
            label: "Support"
            SettingsLink {
                objectName: "supportLink"
                text: general.supportTitle
                onClicked: general.openSupport()
            }
        }
    }
}
