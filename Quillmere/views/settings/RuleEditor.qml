import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmere

// The rule editor sheet over the settings window: the rule's name and
// account, its conditions and its actions, on the working copy that
// RuleEditorModel holds. Shown while there is one; Return confirms while
// the rule is complete, Escape cancels.
Popup {
    id: sheet

    // The working copy; null closes the sheet.
    property var editor: null

    objectName: "ruleEditor"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 600
    height: 560
    padding: 0
    modal: true
    focus: true
    visible: editor !== null
    closePolicy: Popup.NoAutoClose

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, Theme.dark ? 0.35 : 0.18) }
    background: PopupSurface { radius: Units.radiusSheet }

    contentItem: ColumnLayout {
        spacing: 0

        Shortcut {
            sequences: ["Return", "Enter"]
            enabled: sheet.visible
            onActivated: if (sheet.editor) sheet.editor.confirm()
        }
        Shortcut {
            sequence: "Escape"
            enabled: sheet.visible
            onActivated: if (sheet.editor) sheet.editor.cancel()
        }

        SettingsForm {
            objectName: "ruleEditorForm"
            Layout.fillWidth: true
            Layout.fillHeight: true

            SettingsSection {
                SettingsRow {
                    label: "Name"
                    FieldStyle {
                        objectName: "ruleName"
                        width: 320
                        fieldHeight: Units.controlHeight
                        font: Typography.text
                        placeholderText: "e.g. GitHub notifications"
                        text: sheet.editor ? sheet.editor.name : ""
                        onTextEdited: sheet.editor.name = text
                    }
                }
                SettingsPicker {
                    objectName: "ruleAccount"
                    label: "Account"
                    options: sheet.editor ? sheet.editor.accountOptions : []
                    currentIndex: sheet.editor ? sheet.editor.accountIndex : 0
                    onActivated: index => sheet.editor.accountIndex = index
                }
            }

            SettingsSection {
                header: "Conditions"

                SettingsPicker {
                    objectName: "ruleMatchesAll"
                    label: "When"
                    options: sheet.editor ? sheet.editor.matchesAllOptions : []
                    currentIndex: sheet.editor ? sheet.editor.matchesAllIndex : 0
                    onActivated: index => sheet.editor.matchesAllIndex = index
                }
                Repeater {
                    model: sheet.editor ? sheet.editor.conditionIDs : []
                    delegate: RuleConditionRow {
                        required property int index
                        editor: sheet.editor
                        row: index
                    }
                }
                SettingsTextRow {
                    GhostButtonStyle {
                        objectName: "addConditionButton"
                        text: "Add Condition"
                        size: ButtonSize.Small
                        color: Theme.secondaryText
                        onClicked: sheet.editor.addCondition()
                    }
                }
            }

            SettingsSection {
                header: "Then"

                Repeater {
                    model: sheet.editor ? sheet.editor.actions : []
                    delegate: ColumnLayout {
                        id: actionRow
                        required property int index
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 0

                        SettingsSwitch {
                            objectName: "ruleAction" + actionRow.index
                            label: actionRow.modelData.title
                            checked: actionRow.modelData.on
                            onToggled: on => sheet.editor.setAction(actionRow.index, on)
                        }
                        // Under "Move to folder", while it is on.
                        SettingsPicker {
                            objectName: "ruleFolder"
                            visible: actionRow.index === 4 && sheet.editor && sheet.editor.showsFolderPicker
                            Layout.leftMargin: Units.xxl
                            label: "Folder"
                            options: sheet.editor ? sheet.editor.folderOptions : []
                            currentIndex: sheet.editor ? sheet.editor.folderIndex : 0
                            onActivated: index => sheet.editor.folderIndex = index
                        }
                    }
                }
            }
        }

        Hairline {
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Units.xl
            spacing: Units.s
            Item { Layout.fillWidth: true }
            SecondaryButtonStyle {
                objectName: "ruleCancelButton"
                text: "Cancel"
                size: ButtonSize.Small
                onClicked: sheet.editor.cancel()
            }
            PrimaryButtonStyle {
                objectName: "ruleConfirmButton"
                text: sheet.editor ? sheet.editor.confirmTitle : ""
                size: ButtonSize.Small
                enabled: sheet.editor !== null && sheet.editor.isComplete
                onClicked: sheet.editor.confirm()
            }
        }
    }
}
