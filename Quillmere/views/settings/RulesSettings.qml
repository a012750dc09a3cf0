import QtQuick
import QtQuick.Layouts
import Quillmere

// The Rules pane: the inbox rules in run order with their switches, the
// editor sheet, and the run over the inbox. What each control does is
// decided by RulesSettingsModel.
SettingsForm {
    id: pane

    required property var model
    readonly property alias rules: rules

    objectName: "rulesSettings"

    RulesSettingsModel {
        id: rules
        app: pane.model
    }

    SettingsSection {
        header: "Rules"
        footer: "Rules run on this computer as new mail arrives, top to bottom, before any notification. Changes reach your mail server like any other action."

        SettingsTextRow {
            objectName: "rulesEmpty"
            visible: rules.isEmpty
            verticalPadding: Units.l
            ColumnLayout {
                width: parent.width
                spacing: Units.xs
                Text {
                    text: "No rules yet"
                    font: Typography.label
                    color: Theme.primaryText
                }
                Text {
                    Layout.fillWidth: true
                    text: "Rules sort new mail as it arrives: archive notifications, move receipts to a folder, star mail from your boss."
                    wrapMode: Text.Wrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: Typography.lineHeight(font)
                    font: Typography.small
                    color: Theme.secondaryText
                }
            }
        }
        Repeater {
            model: rules.rows
            delegate: RuleRow {
                required property var model
                rule: model
                onEnabledToggled: on => rules.setRuleEnabled(model.id, on)
                onEditClicked: rules.edit(model.id)
                onDeleteClicked: rules.remove(model.id)
            }
        }
    }

    SettingsSection {
        SettingsTextRow {
            RowLayout {
                width: parent.width
                spacing: Units.s
                PrimaryButtonStyle {
                    objectName: "addRuleButton"
                    text: "Add Rule…"
                    size: ButtonSize.Small
                    onClicked: rules.addRule()
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "applyResult"
                    visible: text.length > 0
                    text: rules.applyResult
                    textFormat: Text.PlainText
                    font: Typography.footnote
                    color: Theme.secondaryText
                }
                SecondaryButtonStyle {
                    objectName: "applyRulesButton"
                    text: "Apply to Inbox Now"
                    size: ButtonSize.Small
                    enabled: rules.canApply
                    onClicked: rules.applyToInbox()
                }
            }
        }
    }

    RuleEditor {
        editor: rules.editor
    }
}
