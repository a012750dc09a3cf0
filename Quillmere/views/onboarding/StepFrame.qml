import QtQuick
import Quillmere

// One page of the setup wizard while it is shown: it fades in from 6 points
// below its place and out towards 6 below it (only fades under reduced
// motion), then removes itself. The page goes into `body`.
Item {
    id: frame

    property alias body: body
    // False once the page is leaving: its keys no longer act.
    readonly property bool isCurrent: !leaving
    property bool leaving: false
    // Where the window shows the page, in the frame's coordinates: the
    // bottom edge, the left edge and the width (see PinnedActions).
    property real viewBottom: Infinity
    property real viewLeft: 0
    property real viewWidth: width
    // The height of the strip that holds the actions at the window's bottom
    // (PinnedActions); 0 for a page without one.
    property real actionsRoom: 0
    readonly property real shift: Motion.reduced ? 0 : 6

    implicitHeight: body.childrenRect.height
    // A leaving page is out of the keyboard's reach: a Tab into its fading
    // buttons would lose the keyboard with them.
    enabled: !leaving
    opacity: 0
    transform: Translate { id: move; y: frame.shift }

    Item {
        id: body
        width: frame.width
        height: childrenRect.height
    }

    ParallelAnimation {
        id: enter
        NumberAnimation {
            target: frame; property: "opacity"; to: 1
            duration: Motion.standardDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.curve
        }
        NumberAnimation {
            target: move; property: "y"; to: 0
            duration: Motion.standardDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.curve
        }
    }
    ParallelAnimation {
        id: leave
        NumberAnimation {
            target: frame; property: "opacity"; to: 0
            duration: Motion.standardDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.curve
        }
        NumberAnimation {
            target: move; property: "y"; to: frame.shift
            duration: Motion.standardDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: Motion.curve
        }
        onFinished: frame.destroy()
    }

    function appear() { enter.start(); }
    function disappear() {
        leaving = true;
        enter.stop();
        leave.start();
    }
}
