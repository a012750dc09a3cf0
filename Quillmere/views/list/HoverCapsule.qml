import QtQuick
import Quillmere

// The capsule that hover buttons of list rows sit on: the text background
// (opaque: with no blur to draw, a see-through fill would mix the buttons
// with the row's date), a one-point separator outline inside the edge and a
// soft shadow one point down.
Item {
    id: capsule

    default property alias content: body.data
    property real padding: Units.xxxs

    implicitWidth: body.childrenRect.width + 2 * padding
    implicitHeight: body.childrenRect.height + 2 * padding

    Shadow {
        anchors.fill: parent
        radius: height / 2
        blur: 4
        strength: 0.08
        offsetY: 1
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.textBackground
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: Units.hairline
        border.color: Theme.separator
    }
    Item {
        id: body
        x: capsule.padding
        y: capsule.padding
        width: childrenRect.width
        height: childrenRect.height
    }
}
