import QtQuick
import QtQuick.Layouts
import Quillmere

// "Step n of 3" with three capsule marks: the current one wide, those up to
// it in the accent colour, those ahead in the border colour. Read out as
// its text alone.
RowLayout {
    id: counter

    property int position: 1
    readonly property string text: "Step " + position + " of 3"

    spacing: 5
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Repeater {
        model: 3
        Rectangle {
            required property int index
            objectName: "stepMark" + (index + 1)
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: index + 1 === counter.position ? 18 : 6
            Layout.preferredHeight: 6
            radius: Units.radiusTiny
            color: index + 1 <= counter.position ? Theme.accent : Theme.border
            Accessible.ignored: true
        }
    }
    Text {
        objectName: "stepCounterText"
        Layout.alignment: Qt.AlignVCenter
        Layout.leftMargin: 1
        text: counter.text
        textFormat: Text.PlainText
        font: Typography.footnoteMedium
        color: Theme.tertiaryText
        Accessible.ignored: true
    }
}
