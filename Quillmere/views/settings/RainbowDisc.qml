import QtQuick
import QtQuick.Shapes
import Quillmere

// A disc (or, with a `hole`, a ring) coloured by a rainbow around its
// centre, starting at the right: the system swatch and the custom button.
Shape {
    id: disc

    // The radius of the hole in the middle; 0 for a full disc.
    property real hole: 0
    // The colours in turn, clockwise; the last one meets the first.
    property var colors: []

    antialiasing: true

    ShapePath {
        strokeWidth: -1
        strokeColor: "transparent"
        fillRule: ShapePath.OddEvenFill
        fillGradient: ConicalGradient {
            id: gradient
            centerX: disc.width / 2
            centerY: disc.height / 2
            angle: 0
        }
        PathAngleArc {
            centerX: disc.width / 2
            centerY: disc.height / 2
            radiusX: disc.width / 2
            radiusY: disc.height / 2
            startAngle: 0
            sweepAngle: 360
        }
        PathMove { x: disc.width / 2 + disc.hole; y: disc.height / 2 }
        PathAngleArc {
            centerX: disc.width / 2
            centerY: disc.height / 2
            radiusX: disc.hole
            radiusY: disc.hole
            startAngle: 0
            sweepAngle: disc.hole > 0 ? 360 : 0
            moveToStart: false
        }
    }

    // ConicalGradient runs counter-clockwise, so the stops are laid out back
    // to front to go clockwise.
    Component {
        id: stop
        GradientStop {}
    }
    function makeStops() {
        const stops = []
        for (let i = 0; i < colors.length; ++i)
            stops.push(stop.createObject(gradient, { position: 1 - i / Math.max(1, colors.length - 1), color: colors[i] }))
        gradient.stops = stops
    }
    onColorsChanged: makeStops()
    Component.onCompleted: makeStops()
}
