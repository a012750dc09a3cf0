import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A menu item in the menus' one look: its symbol (`icon.name`) in the icon
// column, its title in the theme's text colours (tertiary when disabled), a
// tick when checked, an arrow when it opens a submenu, and the shared
// highlight. In a menu where any item has a symbol or a tick every title
// starts past the icon column, so the titles share one edge.
Controls.MenuItem {
    id: item

    // The highlight shows where the keyboard is: no ring round the item
    // (FocusRing), which the menu would hide but for its edges.
    readonly property bool drawsFocus: true

    // The menu keeps the icon column (PopupMenu.reservesIconColumn).
    readonly property bool inIconColumnMenu: menu !== null && menu.reservesIconColumn === true
    readonly property bool showsSymbol: icon.name.length > 0 && !(checkable && checked)

    implicitWidth: Math.max(160, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Units.controlHeight
    leftPadding: inIconColumnMenu || checkable || icon.name.length > 0 ? 12 + Units.iconM + Units.s : 14
    rightPadding: subMenu ? 28 : 14
    font: Typography.text

    indicator: Item {
        x: 12
        width: Units.iconM
        height: Units.iconM
        anchors.verticalCenter: parent.verticalCenter
        Icon {
            anchors.centerIn: parent
            visible: item.checkable && item.checked
            name: "checkmark"
            size: Units.iconS
            color: Theme.primaryText
        }
        Icon {
            anchors.centerIn: parent
            visible: item.showsSymbol
            name: item.icon.name
            size: Units.iconM
            color: item.enabled ? Theme.secondaryText : Theme.tertiaryText
        }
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
