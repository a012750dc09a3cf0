import QtQuick
import Quillmere

// One follow-up suggestion: symbol and text on an outlined capsule.
PlainPointerButtonStyle {
    id: chip

    property string symbol

    implicitHeight: 28
    leftPadding: 10
    rightPadding: 10
    Accessible.name: text

    contentItem: Row {
        spacing: 5
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.symbol
            size: 11
            color: Theme.tertiaryText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            font: Typography.smallMedium
            color: Theme.secondaryText
        }
    }

    background: Rectangle {
        radius: height / 2
        color: Theme.textBackground
        border.width: 1
        border.color: Theme.separator
    }
}
