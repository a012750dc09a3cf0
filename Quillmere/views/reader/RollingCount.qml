import QtQuick
import Quillmere

// A number whose digits roll when it changes: the old value rises out as
// the new one rises in from below, as a counter counting up does.
Item {
    id: counter

    property int value: 0
    property font font: Typography.meta
    property color color: Theme.secondaryText

    implicitWidth: current.implicitWidth
    implicitHeight: current.implicitHeight
    clip: true

    onValueChanged: {
        previous.text = current.text
        current.text = value
        if (!Motion.reduced) roll.restart()
    }

    Text {
        id: previous
        textFormat: Text.PlainText
        opacity: 0
        font: counter.font
        color: counter.color
    }
    Text {
        id: current
        text: counter.value
        textFormat: Text.PlainText
        font: counter.font
        color: counter.color
    }
    ParallelAnimation {
        id: roll
        NumberAnimation { target: previous; property: "y"; from: 0; to: -counter.height; duration: Motion.quickDuration }
        NumberAnimation { target: previous; property: "opacity"; from: 1; to: 0; duration: Motion.quickDuration }
        NumberAnimation { target: current; property: "y"; from: counter.height; to: 0; duration: Motion.quickDuration }
    }
}
