import QtQuick
import QtQuick.Controls as Controls
import Quillmere

// A small menu of the composer's bottom bar, as wide as its longest item
// (at least 200), so no title is cut short. It never takes the focus, so
// the editor keeps its selection and caret while it is open.
PopupMenu {
    id: menu

    focus: false
    width: {
        let widest = 200
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i)
            if (item) widest = Math.max(widest, item.implicitWidth + leftPadding + rightPadding)
        }
        return widest
    }

    // The keyboard stays in the editor, where Escape closes the whole
    // composer: while the menu is open it takes Escape first.
    Shortcut {
        sequence: "Escape"
        enabled: menu.opened
        onActivated: menu.close()
    }
}
