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

    implicitHeight: Units.controlHeightLarge
    leftPadding: Units.l
    rightPadding: Units.l
    Accessible.name: text

    contentItem: RowLayout {
        spacing: Units.s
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
            textFormat: Text.PlainText
            font: Typography.text
            color: Theme.secondaryText
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    background: Rectangle {
        radius: Units.radiusControl
        color: button.hovered || button.forceHover ? Theme.subtleFill : Theme.textBackground
        border.width: Units.hairline
        border.color: Theme.separator
    }
}
