import QtQuick
import Quillmere

// The body of a modal sheet: the window background in a rounded rectangle
// with a hairline edge and a soft shadow.
Item {
    Shadow {
        anchors.fill: parent
        radius: 12
        blur: 20
        strength: 0.2
        offsetY: 8
    }
    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.windowBackground
        border.width: 1
        border.color: Theme.separator
    }
}
