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
    leftPadding: Units.s
    rightPadding: Units.s
    Accessible.name: help
    Controls.ToolTip.text: help
    Controls.ToolTip.visible: hovered
    Controls.ToolTip.delay: 600

    background: Rectangle {
        radius: Units.radiusChip
        color: "transparent"
        border.width: Units.hairline
        border.color: Theme.separator
    }
    contentItem: Text {
        text: button.label
        font: Typography.footnote
        color: Theme.secondaryText
        verticalAlignment: Text.AlignVCenter
    }
}
