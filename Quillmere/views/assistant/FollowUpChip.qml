import QtQuick
import Quillmere

// One follow-up suggestion: symbol and text on an outlined capsule.
PlainPointerButtonStyle {
    id: chip

    property string symbol

    implicitHeight: Units.controlHeight
    leftPadding: Units.m
    rightPadding: Units.m
    Accessible.name: text

    contentItem: Row {
        spacing: 5
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.symbol
            size: Units.iconXs
            color: Theme.tertiaryText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            font: Typography.smallMedium
            color: Theme.secondaryText
        }
    }

    background: Rectangle {
        radius: height / 2
        color: Theme.textBackground
        border.width: Units.hairline
        border.color: Theme.separator
    }
}
