import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A menu of the list pane, as wide as its longest item; the items it makes
// itself (a submenu's title) are drawn like the others.
PopupMenu {
    id: menu

    font: Typography.callout
    width: {
        let widest = 260
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item) widest = Math.max(widest, item.implicitWidth)
        }
        return widest
    }
    delegate: ListMenuItem {}
}
