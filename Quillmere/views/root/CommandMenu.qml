import QtQuick
import QtQuick.Controls
import Quillmere

// A menu of the menu bar, wide enough for its longest title beside its key.
// The items it makes itself (a submenu's title) are plain items in its font.
// Its own items come from `entries` (a MenuEntries), made when it first
// opens: all the menus' items are a good share of the main window's objects
// and a start shows none of them. Items declared inside it are made with it.
PopupMenu {
    id: menu

    property Component entries
    property QtObject madeEntries: null

    width: 340
    font: Typography.body

    delegate: PopupMenuItem {
        font: Typography.body
    }

    onAboutToShow: {
        if (madeEntries || !entries) return
        madeEntries = entries.createObject(menu)
        const made = madeEntries.entries
        for (let i = 0; i < made.length; ++i) {
            if (made[i].contentModel !== undefined) addMenu(made[i])
            else addItem(made[i])
        }
    }
}
