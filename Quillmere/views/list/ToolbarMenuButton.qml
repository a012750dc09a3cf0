import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A toolbar button that opens its menu under itself, without a disclosure
// indicator; its label is its help text and accessible name. The menu is
// given made (`menu`) or made at the first click (`menuComponent`), since
// a start needs none of its items.
IconButton {
    id: button

    property Controls.Menu menu
    property Component menuComponent

    size: 28
    Accessible.role: Accessible.ButtonMenu
    // The keyboard stays with the list, and comes back to it as the menu closes.
    focusPolicy: Qt.TabFocus
    onClicked: {
        if (!menu && menuComponent) menu = menuComponent.createObject(button)
        if (!menu) return
        menu.parent = button
        menu.y = button.height + 4
        menu.x = button.width - menu.width
        menu.open()
    }
}
