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
            // Readable on the accent (0.55 gave 1.8:1 on the default blue).
            opacity: 0.85
        }
    }
}
