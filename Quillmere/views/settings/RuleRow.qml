import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillmere

// One inbox rule in the Rules pane: its switch, its name over its summary,
// "Edit" and the delete button.
SettingsTextRow {
    id: ruleRow

    // A map of "id", "title", "summary", "isEnabled".
    required property var rule
    signal enabledToggled(bool on)
    signal editClicked()
    signal deleteClicked()

    RowLayout {
        width: parent.width
        spacing: Units.l

        SettingsSwitchControl {
            objectName: "ruleSwitch"
            boundChecked: ruleRow.rule.isEnabled
            Accessible.name: ruleRow.rule.title
            onUserToggled: on => ruleRow.enabledToggled(on)
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Units.xxxs
            Text {
                objectName: "ruleTitle"
                Layout.fillWidth: true
                text: ruleRow.rule.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Typography.label
                color: Theme.primaryText
            }
            Text {
                objectName: "ruleSummary"
                Layout.fillWidth: true
                text: ruleRow.rule.summary
                textFormat: Text.PlainText
                visible: text.length > 0
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: Typography.lineHeight(font)
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Typography.footnote
                color: Theme.secondaryText
            }
        }
        SecondaryButtonStyle {
            objectName: "editRuleButton"
            text: "Edit"
            size: ButtonSize.Small
            onClicked: ruleRow.editClicked()
        }
        IconButton {
            objectName: "deleteRuleButton"
            symbol: "trash"
            label: "Delete rule"
            size: 24
            onClicked: ruleRow.deleteClicked()
        }
    }
}
