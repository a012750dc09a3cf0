import QtQuick
import Quillmere

// How one element of a page settles in: after `delay`, its opacity rises to
// 1 and its shift returns to 0 over `duration`, with the spring curve or an
// ease-out.
SequentialAnimation {
    id: arrival

    required property Item item
    required property Translate shift
    property int delay: 0
    property int duration: 300
    property bool spring: false

    PauseAnimation { duration: arrival.delay }
    ParallelAnimation {
        NumberAnimation {
            target: arrival.item; property: "opacity"; to: 1; duration: arrival.duration
            easing.type: arrival.spring ? Easing.BezierSpline : Easing.OutCubic
            easing.bezierCurve: Motion.springCurve
        }
        NumberAnimation {
            target: arrival.shift; property: "y"; to: 0; duration: arrival.duration
            easing.type: arrival.spring ? Easing.BezierSpline : Easing.OutCubic
            easing.bezierCurve: Motion.springCurve
        }
    }
}
