import QtQuick
import Quillmere

// A gentle pulse for placeholders: `level` swings from 1 to dim and back,
// ease-in-out, while the shimmer is active; a view binds its opacity to it.
// When the desktop asks for less motion nothing moves and the level stays 1,
// also when the setting turns on while it pulses.
//
//   Column { opacity: pulse.level; Shimmer { id: pulse; active: parent.visible } }
SequentialAnimation {
    id: shimmer

    property bool active: true
    property real value: 1
    readonly property real level: active && !Motion.reduced ? value : 1

    running: active && !Motion.reduced
    loops: Animation.Infinite

    NumberAnimation {
        target: shimmer
        property: "value"
        from: 1
        to: Motion.pulseOpacity
        duration: Motion.pulseDuration
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
    }
    NumberAnimation {
        target: shimmer
        property: "value"
        from: Motion.pulseOpacity
        to: 1
        duration: Motion.pulseDuration
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
    }
}
