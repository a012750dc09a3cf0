import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A button of the reader's toolbar: its symbol, its title as accessible
// name and its help as tooltip. With `entries` it opens a menu of them
// instead; with `splitEntries` a click runs the button and the arrow beside
// it opens the menu.
Controls.AbstractButton {
    id: button

    property string symbol
    property string title
    property string help
    property bool filled
    property ReaderToolbarModel toolbar
    // A menu of toolbar entries; opened by a click.
    property var entries
    // A split button's menu; opened by its arrow.
    property var splitEntries
    readonly property bool opensMenu: entries !== undefined
    readonly property bool isSplit: splitEntries !== undefined
    readonly property alias menuOpen: menuLoader.active

    implicitWidth: (isSplit ? 52 : 32)
    implicitHeight: Units.controlHeight
    hoverEnabled: true
    // A click leaves the keyboard with the list or the reader, where the
    // single-key commands act.
    focusPolicy: Qt.TabFocus
    Accessible.name: title
    Accessible.description: help
    Controls.ToolTip.text: help
    Controls.ToolTip.visible: hovered && help.length > 0 && !menuLoader.active
    Controls.ToolTip.delay: 600

    onClicked: opensMenu ? openMenu(entries) : undefined

    function openMenu(list) {
        menuLoader.entries = list
        menuLoader.active = true
        menuLoader.item.popup(button, 0, button.height + 4)
    }

    background: Rectangle {
        radius: Units.radiusChip
        color: button.down || menuLoader.active ? Theme.accentSoftFill : button.hovered ? Theme.subtleFill : "transparent"
    }
    contentItem: Item {
        Icon {
            x: button.isSplit ? 9 : (parent.width - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            name: button.filled ? button.symbol + ".fill" : button.symbol
            size: Units.iconL
            color: button.filled ? Theme.accent : button.hovered ? Theme.primaryText : Theme.secondaryText
        }
    }

    // The arrow of a split button.
    Controls.AbstractButton {
        objectName: "splitArrow"
        visible: button.isSplit
        anchors.right: parent.right
        width: 20
        height: parent.height
        Accessible.name: button.title + " options"
        focusPolicy: Qt.TabFocus
        onClicked: button.openMenu(button.splitEntries)
        contentItem: Item {
            Rectangle {
                width: Units.hairline
                height: 14
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.separator
            }
            Icon {
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: 1
                name: "chevron.down"
                size: 9
                color: Theme.secondaryText
            }
        }
        PointerCursor { isEnabled: true }
    }

    Loader {
        id: menuLoader
        property var entries: []
        active: false
        sourceComponent: ToolbarMenu {
            entries: menuLoader.entries
            toolbar: button.toolbar
            onClosed: Qt.callLater(() => { menuLoader.active = false })
        }
    }

    PointerCursor { isEnabled: true }
}
