import QtQuick
import Quillmere

// What the column shows while the conversation's messages load: an avatar
// circle, two lines for the header and the text placeholder, pulsing.
Item {
    id: placeholder

    objectName: "readerLoading"
    implicitHeight: row.implicitHeight + 40
    opacity: pulse.level

    Row {
        id: row
        y: 20
        width: parent.width
        spacing: Units.l

        Rectangle {
            width: 36
            height: 36
            radius: 18
            color: Theme.hoverFill
        }
        Column {
            width: row.width - 48
            spacing: Units.xxl
            Column {
                spacing: Units.s
                Rectangle { width: 160; height: 12; radius: Units.radiusTiny; color: Theme.hoverFill }
                Rectangle { width: 110; height: 10; radius: Units.radiusTiny; color: Theme.hoverFill }
            }
            TextSkeleton { width: parent.width }
        }
    }

    Shimmer {
        id: pulse
        active: placeholder.visible
    }
}
