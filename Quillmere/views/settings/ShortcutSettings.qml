import QtQuick
import Quillmere

// The Shortcuts pane: the main window's keys in three groups, read-only.
SettingsForm {
    id: pane

    objectName: "shortcutSettings"
    // Nothing in it takes the keyboard: the pane does, to scroll.
    scrollsByKeys: true
    Accessible.role: Accessible.Pane
    Accessible.name: "Shortcuts"

    ShortcutSettingsModel {
        id: shortcuts
    }

    Repeater {
        model: shortcuts.groups
        delegate: SettingsSection {
            required property var modelData
            objectName: "shortcutGroup-" + modelData.title
            header: modelData.title

            Repeater {
                model: modelData.rows
                delegate: SettingsRow {
                    required property var modelData
                    objectName: "shortcutRow-" + modelData.keys
                    label: modelData.description

                    Text {
                        objectName: "shortcutKeys"
                        text: modelData.keys
                        textFormat: Text.PlainText
                        font: Typography.monospaced(12, Font.Medium)
                        color: Theme.secondaryText
                    }
                }
            }
        }
    }
}
