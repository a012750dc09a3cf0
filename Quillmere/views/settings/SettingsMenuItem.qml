import QtQuick
import QtQuick.Controls
import Quillmere

// An item of a settings menu, its title in the theme's text colours (a
// disabled item in the tertiary one), so it reads in light and dark.
PopupMenuItem {
    id: entry

    contentItem: Text {
        text: entry.text
        font: Typography.text
        elide: Text.ElideRight
        color: entry.enabled ? Theme.primaryText : Theme.tertiaryText
        verticalAlignment: Text.AlignVCenter
    }
}
