import QtQuick
import QtQuick.Layouts
import Quillmere

// The AI writer bar's frame under the body: its rows go into `content`
// (12 points at the sides, 4 above, 12 below). It comes and goes with the
// bar's setting, fading and moving 6 points. When writing starts or ends,
// or a version comes or goes, the rows change (chips, footer, undo and
// redo) and the frame's height follows with the standard motion; any other
// change (typing that hides the chips) resizes it at once.
Item {
    id: container

    required property ComposerViewModel composer
    // The AI writer's rows.
    default property alias content: rows.data
    // True for one standard motion after writing started or ended or the
    // number of versions changed.
    property bool animatesHeight: false

    objectName: "aiBarContainer"
    visible: opacity > 0
    opacity: composer.showsAIBar ? 1 : 0
    implicitHeight: composer.showsAIBar ? rows.implicitHeight + 16 : 0
    Behavior on opacity {
        enabled: !Motion.reduced
        NumberAnimation { duration: Motion.standardDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
    }
    Behavior on implicitHeight {
        enabled: container.animatesHeight && !Motion.reduced
        NumberAnimation {
            id: heightAnimation
            duration: Motion.standardDuration
            easing.type: Easing.Bezier
            easing.bezierCurve: Motion.curve
        }
    }
    // Rows taller than the frame while it grows stay off the bottom bar.
    clip: heightAnimation.running

    // The rows take their new sizes when the layout is next polished, after
    // these handlers: the window is open by then.
    Connections {
        target: container.composer
        function onIsWritingChanged() { container.animateHeight() }
        function onAiHistoryCountChanged() { container.animateHeight() }
    }
    Timer {
        id: heightAnimationWindow
        interval: Motion.standardDuration
        onTriggered: container.animatesHeight = false
    }
    function animateHeight() {
        animatesHeight = true
        heightAnimationWindow.restart()
    }

    ColumnLayout {
        id: rows
        objectName: "aiBarRows"
        x: 12
        y: 4 + (1 - container.opacity) * 6
        width: container.width - 24
        spacing: Units.s
    }
}
