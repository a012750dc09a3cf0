import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The context menu of one conversation row, filled from the menu rows the
// table model made for it; every item reports its number (its id) back. Made for one opening, then destroyed.
ListMenu {
    id: menu

    required property ThreadTableModel table
    required property var entries

    function fill(target, list) {
        for (const entry of list) {
            if (entry.kind === "separator") {
                target.addItem(separator.createObject(target.contentItem))
            } else if (entry.kind === "item") {
                target.addItem(action.createObject(target.contentItem, { text: entry.title, symbol: entry.symbol, number: Number(entry.id), table: menu.table }))
            } else {
                const inner = submenu.createObject(target, { title: entry.title })
                fill(inner, entry.items)
                target.addMenu(inner)
                const made = target.itemAt(target.count - 1)
                if (made) made.symbol = entry.symbol
            }
        }
    }

    // Opens the submenu with the title as choosing its item does.
    function openSubmenu(title) {
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item && item.subMenu && item.subMenu.title === title) {
                currentIndex = i
                item.triggered()
                return item.subMenu
            }
        }
        return null
    }

    objectName: "rowContextMenu"
    Component.onCompleted: fill(menu, entries)
    onClosed: destroy()

    Component {
        id: separator
        PopupMenuSeparator {}
    }
    Component {
        id: action
        // Each item holds the table: inside a submenu, "menu" names the
        // submenu (a ListMenu of its own), which has none.
        ListMenuItem {
            property int number: -1
            property ThreadTableModel table
            onTriggered: table.runMenuItem(number)
        }
    }
    Component {
        id: submenu
        ListMenu {}
    }
}
