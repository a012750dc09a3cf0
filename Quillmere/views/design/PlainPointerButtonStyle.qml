import QtQuick
import QtQuick.Templates as T
import Quillmere

// A button that draws its content unchanged, dimmed while pressed, with the
// pointing hand.
T.AbstractButton {
    id: control

    padding: 0
    hoverEnabled: true
    opacity: down ? 0.8 : 1
    background: null

    PointerCursor { isEnabled: true }
}
