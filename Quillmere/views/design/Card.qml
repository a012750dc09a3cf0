import QtQuick
import Quillmere

// The card look: content on the text background in a rounded rectangle with
// a 1-point separator outline and a faint shadow one point down.
Item {
    id: card

    property real padding: 0
    property real radius: 10
    default property alias content: body.data

    implicitWidth: body.implicitWidth + 2 * padding
    implicitHeight: body.implicitHeight + 2 * padding

    Shadow {
        anchors.fill: parent
        radius: card.radius
        blur: 2
        strength: 0.035
        offsetY: 1
    }
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: Theme.textBackground
    }
    Item {
        id: body
        anchors.fill: parent
        anchors.margins: card.padding
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.width: 1
        border.color: Theme.separator
    }
}
