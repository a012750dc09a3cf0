import QtQuick
import QtQuick.Templates as T
import Quillmere

// One tab of the settings window: its symbol over its title on a soft
// accent fill while selected.
T.AbstractButton {
    id: tab

    property string title
    property string symbol
    property bool isSelected: false

    implicitWidth: Math.max(62, label.implicitWidth + 16)
    implicitHeight: 50
    hoverEnabled: true
    Accessible.role: Accessible.PageTab
    Accessible.name: title
    Accessible.checked: isSelected

    background: Rectangle {
        radius: Units.radiusRow
        color: tab.isSelected ? tab.palette.highlight : tab.hovered ? Theme.hoverFill : "transparent"
        opacity: tab.isSelected ? 0.12 : 1
    }
    contentItem: Item {
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 7
            name: tab.symbol
            size: Units.iconXxl
            color: tab.isSelected ? tab.palette.highlight : Theme.secondaryText
        }
        Text {
            id: label
            anchors.horizontalCenter: parent.horizontalCenter
            y: 31
            text: tab.title
            textFormat: Text.PlainText
            font: tab.isSelected ? Typography.caption2Semibold : Typography.caption2
            color: tab.isSelected ? tab.palette.highlight : Theme.secondaryText
        }
    }

    PointerCursor {}
}
