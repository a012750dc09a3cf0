import QtQuick
import QtQuick.Layouts
import Quillmere

// A fresh sign-in code with its sender and a Copy button, which reads
// "Copied" from then on.
Rectangle {
    id: card

    // {id, name, senderName, email, code, accessibleText} of the panel's codes.
    required property var pair
    property bool copied: false

    signal copy()

    implicitHeight: content.implicitHeight + 20
    radius: Units.radiusCard
    color: Theme.accentSoftFill
    border.width: Units.hairline
    border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18)
    Accessible.role: Accessible.Grouping
    Accessible.name: pair.accessibleText

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: Units.l
        anchors.rightMargin: Units.l
        spacing: Units.m

        Avatar {
            name: card.pair.senderName
            email: card.pair.email
            size: 26
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Text {
                text: card.pair.name + " code"
                textFormat: Text.PlainText
                font: Typography.footnoteSemibold
                color: Theme.primaryText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                text: card.pair.code
                textFormat: Text.PlainText
                font.family: "monospace"
                font.pixelSize: 16
                font.weight: Font.DemiBold
                font.letterSpacing: 1
                color: Theme.primaryText
            }
        }
        PrimaryButtonStyle {
            size: ButtonSize.Small
            text: card.copied ? "Copied" : "Copy"
            Layout.leftMargin: Units.s
            contentItem: Row {
                spacing: 5
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: card.copied ? "checkmark" : "doc.on.doc"
                    size: Units.iconXs
                    color: "white"
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.copied ? "Copied" : "Copy"
                    textFormat: Text.PlainText
                    font: ButtonSize.font(ButtonSize.Small, Font.DemiBold)
                    color: "white"
                }
            }
            onClicked: {
                card.copy()
                card.copied = true
            }
        }
    }
}
