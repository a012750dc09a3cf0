import QtQuick
import QtQuick.Controls
import Quillmere

// A menu of the menu bar, wide enough for its longest title beside its key.
// The items it makes itself (a submenu's title) take the theme's text.
Menu {
    width: 340
    font: Typography.body

    delegate: MenuItem {
        id: entry
        contentItem: Text {
            text: entry.text
            font: Typography.body
            color: entry.enabled ? Theme.primaryText : Theme.tertiaryText
            verticalAlignment: Text.AlignVCenter
        }
    }
}
