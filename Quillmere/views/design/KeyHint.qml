import QtQuick
import Quillmere

// A key hint (the reader's empty state, the Today screen): a key cap per
// key, then what they do.
Row {
    id: hint

    property var keys: []
    property string label

    spacing: Units.xxs

    Repeater {
        model: hint.keys
        Kbd {
            required property string modelData
            anchors.verticalCenter: parent.verticalCenter
            keys: modelData
        }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: Units.xxxs
        text: hint.label
        textFormat: Text.PlainText
        font: Typography.footnote
        color: Theme.tertiaryText
    }
}
