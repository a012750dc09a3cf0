import QtQuick
import Quillmere

// A link in a settings row: its text in the window's tint, underlined
// while hovered.
PlainPointerButtonStyle {
    id: link

    Accessible.role: Accessible.Link
    Accessible.name: text

    contentItem: Text {
        text: link.text
        font: Typography.text
        color: link.palette.highlight

        Rectangle {
            visible: link.hovered
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 1
            height: Units.hairline
            color: parent.color
        }
    }
}
