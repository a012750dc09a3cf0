import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A plain menu item in the menus' one look: its title in the theme's text
// colours (tertiary when disabled), a tick when checked, an arrow when it
// opens a submenu, and the shared highlight.
Controls.MenuItem {
    id: item

    implicitWidth: Math.max(160, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Units.controlHeight
    leftPadding: checkable ? 30 : 14
    rightPadding: subMenu ? 28 : 14
    font: Typography.text

    indicator: Icon {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        visible: item.checkable && item.checked
        name: "checkmark"
        size: Units.iconS
        color: Theme.primaryText
    }
    arrow: Icon {
        x: item.width - width - 12
        anchors.verticalCenter: parent.verticalCenter
        visible: item.subMenu !== null
        name: "chevron.right"
        size: Units.iconXxs
        color: Theme.secondaryText
    }
    contentItem: Text {
        text: item.text
        textFormat: Text.PlainText
        font: item.font
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: item.enabled ? Theme.primaryText : Theme.tertiaryText
    }
    background: MenuHighlight {
        active: item.highlighted && item.enabled
    }
}
