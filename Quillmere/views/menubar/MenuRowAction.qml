import QtQuick
import QtQuick.Controls
import Quillmere

// One of a row's hover buttons: a symbol in a 26 by 22 frame.
PlainPointerButtonStyle {
    id: button

    property string symbol
    property string label
    property color tint: Theme.secondaryText

    implicitWidth: 26
    implicitHeight: 22
    Accessible.name: label
    ToolTip.visible: hovered
    ToolTip.text: label
    ToolTip.delay: 600

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: button.symbol
            size: Units.iconS
            color: button.tint
        }
    }
}
