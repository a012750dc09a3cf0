import QtQuick
import Quillmere

// Overlapping sender pictures, each ringed in the background colour, the
// earlier ones on top ([{name, email}]).
Row {
    id: stack

    property var addresses: []

    spacing: -10

    // By count: the senders of a streamed answer change as its lines
    // arrive, and the pictures already drawn take the new ones in place.
    Repeater {
        model: stack.addresses.length
        Item {
            id: picture
            required property int index
            readonly property var address: stack.addresses[index] || {}
            width: 28
            height: 28
            z: stack.addresses.length - index

            Avatar {
                anchors.fill: parent
                size: 28
                name: picture.address.name || ""
                email: picture.address.email || ""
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
