import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// The menus' one look, for every menu of the application: the shared
// surface (PopupSurface), a small inset, and plain items (PopupMenuItem)
// for the entries it makes itself, such as a submenu's title. It stays a
// margin inside the window, and keeps an icon column for every item when
// any item has a symbol or a tick.
Controls.Menu {
    id: menu

    readonly property bool reservesIconColumn: {
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry && entry.icon !== undefined && (entry.icon.name.length > 0 || entry.checkable))
                return true
        }
        return false
    }

    // Items reach the sides; their highlight is inset (MenuHighlight).
    leftPadding: 0
    rightPadding: 0
    topPadding: 5
    bottomPadding: 5
    margins: Units.s
    font: Typography.text
    background: PopupSurface {}
    delegate: PopupMenuItem {}
}
