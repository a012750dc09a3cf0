import QtQuick
import QtQuick.Layouts
import Quillmere

// A one-time sign-in code of the conversation's latest message, with a copy
// button; after 20 minutes it reads as probably expired. Its model decides
// the texts and what a copy does.
Card {
    id: card

    property alias app: codeState.app
    property alias code: codeState.code
    property alias sent: codeState.sent
    readonly property alias cardModel: codeState

    objectName: "signInCodeCard"
    radius: Units.radiusCard
    implicitHeight: row.implicitHeight + 32
    Accessible.role: Accessible.Grouping

    SignInCodeCardModel { id: codeState }

    RowLayout {
        id: row
        x: 16
        y: 16
        width: card.width - 32
        spacing: Units.l

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Units.xxxs
            SectionLabel {
                objectName: "codeLabel"
                Layout.fillWidth: true
                text: codeState.label
            }
            TextEdit {
                objectName: "codeText"
                text: codeState.code
                readOnly: true
                selectByMouse: true
                font: Typography.monospaced(22, Font.Medium)
                color: codeState.isOld ? Theme.tertiaryText : Theme.primaryText
                selectionColor: Theme.accentSoftFill
                selectedTextColor: Theme.primaryText
            }
            Text {
                objectName: "codeNote"
                Layout.fillWidth: true
                visible: codeState.isOld
                text: codeState.note
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeightMode: Text.FixedHeight
                lineHeight: Typography.lineHeight(font)
                font: Typography.footnote
                color: Theme.tertiaryText
            }
        }
        CodeCopyStyle {
            objectName: "copyCode"
            isOld: codeState.isOld
            text: codeState.buttonTitle
            help: codeState.help
            onClicked: codeState.copy()
        }
    }
}
