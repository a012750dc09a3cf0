import QtQuick
import QtQuick.Templates as T
import Quillmere

// A button that draws its content unchanged, dimmed while pressed, with the
// pointing hand.
T.AbstractButton {
    id: control

    // The templates give a button no size of its own: without these it
    // would be 0 by 0, and neither the pointer nor a click would find it.
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    padding: 0
    hoverEnabled: true
    opacity: down ? 0.8 : 1
    background: null

    PointerCursor { isEnabled: true }
}
