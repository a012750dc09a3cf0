import QtQuick
import Quillmere

// The surface of every menu, popup, dialog and the palette: a rounded
// rectangle with an outline and a shadow drawn from plain rectangles (the
// software renderer draws no shader effects). In the dark both are
// stronger, so the surface keeps a visible edge over a dark window.
Item {
    id: surface

    property real radius: Units.radiusControl
    property color color: Theme.textBackground
    // The shadow's softness and drop; larger surfaces cast a larger one.
    property real blur: 14
    property real offsetY: 5

    implicitWidth: 200

    Shadow {
        anchors.fill: parent
        radius: surface.radius
        blur: surface.blur
        strength: Theme.dark ? 0.55 : 0.18
        offsetY: surface.offsetY
    }
    Rectangle {
        anchors.fill: parent
        radius: surface.radius
        color: surface.color
        border.width: Units.hairline
        border.color: Theme.dark ? Theme.border : Theme.separator
    }
}
