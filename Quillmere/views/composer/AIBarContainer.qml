import QtQuick
import QtQuick.Layouts
import Quillmere

// The AI writer bar's frame under the body: its rows go into `content`
// (12 points at the sides, 4 above, 12 below). It comes and goes with the
// bar's setting, fading and moving 6 points.
Item {
    id: container

    required property ComposerViewModel composer
    // The AI writer's rows.
    default property alias content: rows.data

    objectName: "aiBarContainer"
    visible: opacity > 0
    opacity: composer.showsAIBar ? 1 : 0
    implicitHeight: composer.showsAIBar ? rows.implicitHeight + 16 : 0
    Behavior on opacity {
        enabled: !Motion.reduced
        NumberAnimation { duration: Motion.standardDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
    }

    ColumnLayout {
        id: rows
        x: 12
        y: 4 + (1 - container.opacity) * 6
        width: container.width - 24
        spacing: 8
    }
}
