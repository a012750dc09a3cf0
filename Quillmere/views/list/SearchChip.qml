import QtQuick
import Quillmere

// What part of the search was understood as: accent text on a soft accent
// tint, 24 points high. Not interactive.
Rectangle {
    id: chip

    property string text

    objectName: "searchChip"
    implicitWidth: label.implicitWidth + 16
    implicitHeight: 24
    radius: Units.radiusChip
    color: Theme.accentSoftFill

    Text {
        id: label
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        font: Typography.footnoteMedium
        color: Theme.accent
    }
}
