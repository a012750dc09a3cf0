import QtQuick
import Quillmere

// Overlapping sender pictures, each ringed in the background colour, the
// earlier ones on top ([{name, email}]).
Row {
    id: stack

    property var addresses: []

    spacing: -10

    Repeater {
        model: stack.addresses
        Item {
            required property var modelData
            required property int index
            width: 28
            height: 28
            z: stack.addresses.length - index

            Avatar {
                anchors.fill: parent
                size: 28
                name: modelData.name
                email: modelData.email
            }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: 2
                border.color: Theme.textBackground
            }
        }
    }
}
