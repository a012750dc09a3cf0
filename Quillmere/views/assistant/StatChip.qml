import QtQuick
import Quillmere

// One count chip: a coloured dot (or the calendar symbol) and its text on
// a filled capsule.
Rectangle {
    id: chip

    property string mark
    property string text

    implicitWidth: content.implicitWidth + 18
    implicitHeight: 24
    radius: height / 2
    color: Theme.hoverFill

    AnswerColor { id: markColor; role: chip.mark }

    Row {
        id: content
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        Rectangle {
            visible: chip.mark !== "calendar"
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: Units.radiusTiny
            color: markColor.color
        }
        Icon {
            visible: chip.mark === "calendar"
            anchors.verticalCenter: parent.verticalCenter
            name: "calendar"
            size: Units.iconXxs
            color: Theme.tertiaryText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            font: Typography.footnoteMedium
            color: Theme.secondaryText
        }
    }
}
