import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// "Polish": one click to fix mistakes and smooth the text.
PlainPointerButtonStyle {
    id: button

    objectName: "aiPolishButton"
    implicitHeight: Units.controlHeight
    leftPadding: Units.m
    rightPadding: Units.m
    focusPolicy: Qt.TabFocus
    Accessible.name: "Polish"
    Controls.ToolTip.text: "Fix mistakes and make it read naturally, keeping your tone"
    Controls.ToolTip.visible: hovered
    Controls.ToolTip.delay: 600

    contentItem: Row {
        spacing: Units.xxs
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "sparkle"
            size: 12.5
            color: Theme.accentText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Polish"
            font: Typography.smallSemibold
            color: Theme.accentText
        }
    }
}
