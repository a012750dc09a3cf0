import QtQuick
import Quillmere

// A key cap showing a key or keys.
Rectangle {
    id: kbd

    property string keys

    implicitWidth: Math.max(20, label.implicitWidth + 10)
    implicitHeight: Math.max(20, label.implicitHeight)
    radius: 5
    color: Theme.textBackground
    border.width: 1
    border.color: Theme.separator

    Text {
        id: label
        anchors.centerIn: parent
        text: kbd.keys
        font: Typography.keyCap
        color: Theme.tertiaryText
    }
}
