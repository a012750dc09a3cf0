import QtQuick
import Quillmere

// A key cap showing a key or keys.
Rectangle {
    id: kbd

    property string keys

    implicitWidth: Math.max(20, label.implicitWidth + 10)
    implicitHeight: Math.max(20, label.implicitHeight)
    radius: Units.radiusSmall
    color: Theme.textBackground
    border.width: Units.hairline
    border.color: Theme.separator

    Text {
        id: label
        anchors.centerIn: parent
        text: kbd.keys
        textFormat: Text.PlainText
        font: Typography.keyCap
        color: Theme.tertiaryText
    }
}
