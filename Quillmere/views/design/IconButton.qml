import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A symbol-only button with its label as tooltip and accessible name.
IconButtonStyle {
    id: control

    property string symbol
    property string label
    property real size: 28

    implicitWidth: size
    implicitHeight: size
    Accessible.name: label
    Controls.ToolTip.text: label
    Controls.ToolTip.visible: hovered && label.length > 0
    Controls.ToolTip.delay: 600

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: control.symbol
            size: Units.iconM
            color: control.labelColor
        }
    }
}
