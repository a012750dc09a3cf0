import QtQuick
import Quillmere

// A warning or error box: its tone at low opacity in a rounded rectangle
// with a 1-point border of the same tone.
Rectangle {
    id: box

    property color tone: Theme.warning
    property real fillOpacity: 0.08
    property real borderOpacity: 0.3
    default property alias content: body.data
    property alias body: body

    implicitHeight: body.childrenRect.height + 32
    radius: Units.radiusCard
    color: Qt.rgba(tone.r, tone.g, tone.b, fillOpacity)
    border.width: Units.hairline
    border.color: Qt.rgba(tone.r, tone.g, tone.b, borderOpacity)

    Item {
        id: body
        x: 16
        y: 16
        width: box.width - 32
        height: childrenRect.height
    }
}
