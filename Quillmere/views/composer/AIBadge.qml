import QtQuick
import Quillmere

// The small capsule in the body's corner: "Writing…" while the AI writer
// writes, "AI draft" once its text is in the body. Fades in and out.
Item {
    id: badge

    property bool shown: false
    property bool writing: false

    objectName: "aiBadge"
    implicitWidth: row.implicitWidth + 16
    implicitHeight: 20
    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity {
        enabled: !Motion.reduced
        NumberAnimation { duration: Motion.standardDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.textBackground
        border.width: Units.hairline
        border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.3)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: Units.xxs
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "sparkles"
            size: Units.iconXxs
            color: Theme.accent
        }
        Text {
            objectName: "aiBadgeText"
            anchors.verticalCenter: parent.verticalCenter
            text: badge.writing ? "Writing\u2026" : "AI draft"
            textFormat: Text.PlainText
            font: Typography.caption2Semibold
            color: Theme.accent
        }
    }
}
