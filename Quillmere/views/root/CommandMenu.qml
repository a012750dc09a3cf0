import QtQuick
import QtQuick.Controls
import Quillmere

// A menu of the menu bar, wide enough for its longest title beside its key.
// The items it makes itself (a submenu's title) are plain items in its font.
PopupMenu {
    width: 340
    font: Typography.body

    delegate: PopupMenuItem {
        font: Typography.body
    }
}
