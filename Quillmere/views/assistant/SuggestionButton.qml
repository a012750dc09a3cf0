import QtQuick
import QtQuick.Layouts
import Quillmere

// One suggested question: a wide outlined button with a symbol and the
// question, filled while the pointer is over it.
PlainPointerButtonStyle {
    id: button

    property string symbol
    // Draws the hovered look without a pointer (the screenshots).
    property bool forceHover: false

    implicitHeight: 38
    leftPadding: 12
    rightPadding: 12
    Accessible.name: text

    contentItem: RowLayout {
        spacing: 8
        Item {
            implicitWidth: 16
            implicitHeight: 16
            Icon {
                anchors.centerIn: parent
                name: button.symbol
                size: 12.5
                color: Theme.tertiaryText
            }
        }
        Text {
            Layout.fillWidth: true
            text: button.text
            font: Typography.text
            color: Theme.secondaryText
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    background: Rectangle {
        radius: 8
        color: button.hovered || button.forceHover ? Theme.subtleFill : Theme.textBackground
        border.width: 1
        border.color: Theme.separator
    }
}
