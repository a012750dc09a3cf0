import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Window
import Quillmere

// The accent picker's last button: a rainbow ring holding a plus, or the
// custom colour once there is one (with a white dot while it is the
// choice). Pressing it opens the colour panel, whose colours become the
// custom accent while the button is on screen.
PlainPointerButtonStyle {
    id: button

    property bool isSelected: false
    property color customColor: "transparent"
    property var rainbow: []
    // Off screen: another pane, or the window closed.
    readonly property bool onScreen: visible && Window.visibility !== Window.Hidden

    objectName: "customAccentButton"
    padding: Units.xxxs
    Controls.ToolTip.text: "Pick any colour"
    Controls.ToolTip.visible: hovered
    Controls.ToolTip.delay: 600
    Accessible.name: "Custom colour"
    Accessible.selected: isSelected

    CustomAccentButtonModel {
        id: link
    }
    onClicked: link.openPanel()
    onOnScreenChanged: if (!onScreen) link.stopListening()
    Component.onDestruction: link.stopListening()

    contentItem: Item {
        implicitWidth: 16
        implicitHeight: 16

        RainbowDisc {
            anchors.fill: parent
            hole: 8 - 2.5
            colors: button.rainbow
        }
        Icon {
            visible: !button.isSelected
            anchors.centerIn: parent
            name: "plus"
            size: 7
            color: Theme.tertiaryText
        }
        Rectangle {
            objectName: "customColorFill"
            visible: button.isSelected
            anchors.fill: parent
            anchors.margins: Units.xxs
            radius: width / 2
            color: button.customColor
        }
        Rectangle {
            objectName: "swatchDot"
            visible: button.isSelected
            anchors.centerIn: parent
            width: 5
            height: 5
            radius: 2.5
            color: "white"
        }
    }
}
