import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A small menu of the composer's bottom bar, as wide as its longest item
// (at least 200), so no title is cut short. Opened by a click it leaves
// the keyboard in the editor, which keeps its selection and caret; opened
// by its button's key it takes it (PopupMenu.toggleUnder).
PopupMenu {
    id: menu

    takesKeyboardOnClick: false
    width: {
        let widest = 200
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item) widest = Math.max(widest, item.implicitWidth + leftPadding + rightPadding)
        }
        return widest
    }

    // The keyboard may stay in the editor, where Escape closes the whole
    // composer: while the menu is open it takes Escape first.
    Shortcut {
        sequence: "Escape"
        enabled: menu.opened
        onActivated: menu.close()
    }
}
