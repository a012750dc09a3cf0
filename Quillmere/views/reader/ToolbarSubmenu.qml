import QtQml
import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A submenu of a toolbar menu: its entries, each run by the toolbar model.
PopupMenu {
    id: menu

    required property var entry
    required property ReaderToolbarModel toolbar

    title: entry.title

    Instantiator {
        model: menu.entry.items
        delegate: ToolbarMenuItem {
            required property var modelData
            entry: modelData
            onTriggered: menu.toolbar.run(modelData.id)
        }
        onObjectAdded: (index, item) => menu.insertItem(index, item)
        onObjectRemoved: (index, item) => menu.removeItem(item)
    }
}
