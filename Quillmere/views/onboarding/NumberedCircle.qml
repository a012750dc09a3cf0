import QtQuick
import Quillmere

// A number in a thin circle, as a step's mark.
Rectangle {
    id: circle

    property int number: 1

    implicitWidth: 16
    implicitHeight: 16
    radius: width / 2
    color: "transparent"
    border.width: 1.2
    border.color: Theme.primaryText
    Accessible.ignored: true

    Text {
        anchors.centerIn: parent
        text: circle.number
        textFormat: Text.PlainText
        font: Typography.badgeSmall
        color: Theme.primaryText
    }
}
