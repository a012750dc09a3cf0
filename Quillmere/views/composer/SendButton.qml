import QtQuick
import Quillmere

// Send, with the key that sends shown in it.
PrimaryButtonStyle {
    id: control

    objectName: "sendButton"
    text: "Send"
    Accessible.name: "Send"

    contentItem: Row {
        spacing: Units.s
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: "white"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Ctrl+\u21A9"
            font: Typography.keyCap
            color: "white"
            // Readable on the button's fill, which deepens for it.
            opacity: Theme.buttonHintOpacity
        }
    }
}
