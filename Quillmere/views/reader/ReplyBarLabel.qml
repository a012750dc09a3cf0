import QtQuick
import QtQuick.Layouts
import Quillmere

// The reply bar under a conversation: whom a reply goes to, and its key.
Card {
    id: label

    property string text

    radius: Units.radiusSheet
    implicitHeight: 46

    RowLayout {
        x: 16
        width: label.width - 32
        height: label.height
        spacing: Units.l

        Icon {
            name: "arrowshape.turn.up.left"
            size: 13
            color: Theme.tertiaryText
        }
        Text {
            objectName: "replyBarText"
            Layout.fillWidth: true
            text: label.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Typography.subheadline
            color: Theme.placeholder
        }
        Kbd { keys: "R" }
    }
}
