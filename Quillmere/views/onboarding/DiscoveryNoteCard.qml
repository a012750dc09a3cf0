import QtQuick
import QtQuick.Layouts
import Quillmere

// What server discovery found (or guessed), with its note and, for a
// service without a built-in provider, a link to its password page.
Card {
    id: card

    required property CredentialsStepModel texts
    signal linkActivated(string url)

    radius: Units.radiusCard
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: Units.l

        RowLayout {
            Layout.fillWidth: true
            spacing: Units.s
            Icon {
                name: card.texts.noteIsGuess ? "questionmark.circle" : "checkmark.seal.fill"
                size: Units.iconM
                color: card.texts.noteIsGuess ? Theme.tertiaryText : Theme.success
            }
            Text {
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: card.texts.noteTitle
                textFormat: Text.PlainText
                font: Typography.textSemibold
                color: Theme.primaryText
            }
            LinkButton {
                objectName: "noteLink"
                visible: card.texts.noteURL.length > 0
                text: card.texts.noteLinkText
                onClicked: card.linkActivated(card.texts.noteURL)
            }
        }
        Text {
            objectName: "discoveryNote"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            lineHeightMode: Text.FixedHeight
            lineHeight: Typography.lineHeight(font)
            text: card.texts.note
            textFormat: Text.PlainText
            font: Typography.text
            color: Theme.secondaryText
        }
    }
}
