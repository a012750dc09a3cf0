import QtQuick
import Quillmere

// Makes a working indicator breathe: its content fades to a dim opacity and
// back without end while shown. When the desktop asks for less motion the
// content stays fully opaque, also if that wish comes while it pulses.
//
//   Pulse { Text { text: "Reading your mail…" } }
Item {
    id: pulse

    default property alias content: holder.data
    property real level: 1

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    opacity: Motion.reduced ? 1 : level

    Item {
        id: holder
        anchors.fill: parent
    }

    SequentialAnimation on level {
        running: pulse.visible && !Motion.reduced
        loops: Animation.Infinite
        NumberAnimation {
            from: 1
            to: Motion.workingPulseOpacity
            duration: Motion.workingPulseDuration
            easing.type: Easing.InOutQuad
        }
        NumberAnimation {
            from: Motion.workingPulseOpacity
            to: 1
            duration: Motion.workingPulseDuration
            easing.type: Easing.InOutQuad
        }
    }
}
