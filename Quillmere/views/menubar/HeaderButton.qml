import QtQuick
import QtQuick.Controls
import Quillmere

// A round 28-point symbol button of the panel's header; the symbol turns
// while `spinning`.
PlainPointerButtonStyle {
    id: button

    property string symbol
    property string label
    property bool spinning: false

    implicitWidth: 28
    implicitHeight: Units.controlHeight
    Accessible.name: label
    ToolTip.visible: hovered
    ToolTip.text: label
    ToolTip.delay: 600

    contentItem: Item {
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: button.hovered ? Theme.subtleFill : "transparent"
        }
        Icon {
            anchors.centerIn: parent
            name: button.symbol
            size: Units.iconM
            color: Theme.secondaryText
            RotationAnimation on rotation {
                running: button.spinning && !Motion.reduced
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
                onRunningChanged: if (!running) parent.rotation = 0
            }
        }
    }
}
