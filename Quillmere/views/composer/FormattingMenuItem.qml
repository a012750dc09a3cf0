import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// An item of the compact formatting menu: its title and, at the right, the
// shortcut it has in the Format menu (shown only).
Controls.MenuItem {
    id: item

    property string hint

    implicitWidth: 200
    leftPadding: Units.l
    rightPadding: Units.l
    implicitHeight: Units.controlHeightSmall
    focusPolicy: Qt.TabFocus

    contentItem: Item {
        implicitHeight: 26
        Text {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textFormat: Text.PlainText
            font: Typography.text
            color: Theme.primaryText
        }
        Text {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: item.hint
            textFormat: Text.PlainText
            font: Typography.text
            color: Theme.tertiaryText
        }
    }
    background: MenuHighlight {
        active: item.highlighted
    }
}
