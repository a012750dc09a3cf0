import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Shapes
import Quillmere

// One swatch of the accent picker: a 16-point circle of its colour (the
// system swatch: a rainbow around its centre) with a faint edge; selected,
// a white dot in the middle and a ring around it in its colour.
PlainPointerButtonStyle {
    id: swatch

    property string name
    property color fill
    property color ringColor
    property bool isSelected: false
    property bool isSystem: false
    // The system swatch's colours around its centre.
    property var rainbow: []

    padding: Units.xxxs
    Controls.ToolTip.text: name
    Controls.ToolTip.visible: hovered
    Controls.ToolTip.delay: 600
    Accessible.name: name
    Accessible.selected: isSelected

    background: Rectangle {
        objectName: "swatchRing"
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(swatch.ringColor.r, swatch.ringColor.g, swatch.ringColor.b, 0.45)
        opacity: swatch.isSelected ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Motion.quickDuration } }
    }

    contentItem: Item {
        implicitWidth: 16
        implicitHeight: 16

        Rectangle {
            visible: !swatch.isSystem
            anchors.fill: parent
            radius: width / 2
            color: swatch.fill
        }
        RainbowDisc {
            visible: swatch.isSystem
            anchors.fill: parent
            colors: swatch.rainbow
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 0.5
            border.color: Qt.rgba(0, 0, 0, 0.12)
        }
        Rectangle {
            objectName: "swatchDot"
            anchors.centerIn: parent
            width: 6
            height: 6
            radius: Units.radiusTiny
            color: "white"
            opacity: swatch.isSelected ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Motion.quickDuration } }
        }
    }
}
