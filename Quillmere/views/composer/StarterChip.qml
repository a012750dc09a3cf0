import QtQuick
import Quillmere

// One starter: a capsule with an optional symbol and a title; the accent's
// light fill while the pointer is over it.
PlainPointerButtonStyle {
    id: chip

    property string title
    property string symbol

    objectName: "starterChip"
    implicitHeight: Units.controlHeight
    leftPadding: 11
    rightPadding: 11
    focusPolicy: Qt.TabFocus
    Accessible.name: title

    contentItem: Row {
        spacing: 5
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.symbol.length > 0
            name: chip.symbol
            size: Units.iconXs
            color: Theme.primaryText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.title
            textFormat: Text.PlainText
            font: Typography.smallMedium
            color: Theme.primaryText
        }
    }
    background: Rectangle {
        radius: height / 2
        color: chip.hovered ? Theme.accentFill : Theme.textBackground
        border.width: Units.hairline
        border.color: Theme.separator
    }
}
