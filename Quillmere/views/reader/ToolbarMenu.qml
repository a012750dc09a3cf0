import QtQml
import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A menu of the reader's toolbar built from the toolbar model's entries:
// items, section titles, dividers and submenus, in order. Made afresh each
// time it opens: its entries are set once.
PopupMenu {
    id: menu

    property var entries: []
    required property ReaderToolbarModel toolbar

    width: 280

    Component {
        id: submenu
        ToolbarSubmenu {}
    }

    Instantiator {
        model: menu.entries
        delegate: ToolbarMenuItem {
            required property var modelData
            entry: modelData
            onTriggered: menu.toolbar.run(modelData.id)
        }
        // A submenu takes the place of its entry.
        onObjectAdded: (index, item) => {
            if (item.kind === "submenu")
                menu.insertMenu(index, submenu.createObject(menu, { entry: item.entry, toolbar: menu.toolbar }))
            else
                menu.insertItem(index, item)
        }
        onObjectRemoved: (index, item) => menu.removeItem(item)
    }
}
