import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A toolbar button that opens its menu under itself, without a disclosure
// indicator; its label is its help text and accessible name.
IconButton {
    id: button

    property Controls.Menu menu

    size: 28
    Accessible.role: Accessible.ButtonMenu
    onClicked: {
        if (!menu) return
        menu.parent = button
        menu.y = button.height + 4
        menu.x = button.width - menu.width
        menu.open()
    }
}
