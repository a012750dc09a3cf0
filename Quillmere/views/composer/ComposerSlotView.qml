import QtQuick
import Quillmere

// The composer as a slot shows it (ComposerSlot makes one for each view
// model): as wide as the slot, and as high as the slot in the full style.
ComposerView {
    required property var modelData
    // The slot it shows in, which its repeater makes it a child of.
    readonly property ComposerSlot slot: parent
    // What had the keyboard before the composer took it.
    property Item returnFocus: null

    width: slot ? slot.width : 0
    height: slot && slot.style === "full" ? slot.height : implicitHeight
    composer: modelData
    Component.onCompleted: returnFocus = Window.activeFocusItem
}
