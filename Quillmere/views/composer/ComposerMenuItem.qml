import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// An entry of a composer menu: its title, with a check mark in front when
// `checked`; a disabled entry reads as an inactive heading.
Controls.MenuItem {
    id: item

    implicitWidth: Math.max(200, label.implicitWidth + 18 + leftPadding + rightPadding)
    leftPadding: Units.l
    rightPadding: Units.l
    implicitHeight: Units.controlHeightSmall
    focusPolicy: Qt.TabFocus

    contentItem: Item {
        implicitHeight: 26
        Icon {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            visible: item.checked
            name: "checkmark"
            size: Units.iconXs
            color: Theme.primaryText
        }
        Text {
            id: label
            anchors.left: parent.left
            anchors.leftMargin: 18
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textFormat: Text.PlainText
            font: Typography.text
            color: item.enabled ? Theme.primaryText : Theme.tertiaryText
        }
    }
    background: MenuHighlight {
        active: item.highlighted && item.enabled
    }
}
