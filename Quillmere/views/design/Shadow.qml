import QtQuick

// A soft shadow under a rounded shape, drawn as a stack of translucent
// rounded rectangles: the software renderer draws no shader effects. Fill
// the casting item with it and place it below that item's own drawing.
Item {
    id: shadow

    property real radius: 0
    property real blur: 4
    property color color: "black"
    property real strength: 0.2
    property real offsetX: 0
    property real offsetY: 0

    readonly property int steps: Math.max(1, Math.min(8, Math.ceil(blur / 2)))
    // Each layer's opacity, so that where all layers overlap the total is `strength`.
    readonly property real layerOpacity: 1 - Math.pow(1 - strength, 1 / steps)

    Repeater {
        model: shadow.blur > 0 && shadow.strength > 0 ? shadow.steps : 0
        Rectangle {
            required property int index
            readonly property real spread: shadow.blur * ((index + 0.5) / shadow.steps - 0.5)
            x: shadow.offsetX - spread
            y: shadow.offsetY - spread
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: Math.max(0, shadow.radius + spread)
            color: shadow.color
            opacity: shadow.layerOpacity
        }
    }
}
