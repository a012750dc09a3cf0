import QtQuick
import Quillmere

// One key chip of the triage bar: the key cap, then what it does.
Row {
    id: chip

    property string key
    property string label

    spacing: 5

    Kbd {
        anchors.verticalCenter: parent.verticalCenter
        keys: chip.key
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: chip.label
        textFormat: Text.PlainText
        font: Typography.small
        color: Theme.secondaryText
    }
}
