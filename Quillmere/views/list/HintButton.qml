import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A search operator to add: its label in an outlined rounded box, 24
// points high; the help text names what it adds.
PlainPointerButtonStyle {
    id: button

    property string label
    property string help

    objectName: "hintButton"
    implicitHeight: 24
    leftPadding: 8
    rightPadding: 8
    Accessible.name: help
    Controls.ToolTip.text: help
    Controls.ToolTip.visible: hovered
    Controls.ToolTip.delay: 600

    background: Rectangle {
        radius: 6
        color: "transparent"
        border.width: 1
        border.color: Theme.separator
    }
    contentItem: Text {
        text: button.label
        font: Typography.footnote
        color: Theme.secondaryText
        verticalAlignment: Text.AlignVCenter
    }
}
