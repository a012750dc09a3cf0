import QtQuick
import Quillmere

// The three hover buttons of a conversation row on their capsule: archive
// (or back to the inbox), star and read, as the table model gives them.
// Tab reaches them only where `takesTab`; a click never takes the keyboard
// from the table.
HoverCapsule {
    id: bar

    // [{symbol, starTint, label, action}]
    required property var buttons
    property bool takesTab: false
    // One of the buttons has the keyboard.
    readonly property bool hasKeyboard: {
        for (let inner = Window.activeFocusItem; inner; inner = inner.parent)
            if (inner === bar) return true
        return false
    }

    signal triggered(string action)

    Row {
        Repeater {
            model: bar.buttons
            MenuRowAction {
                required property var modelData
                objectName: "hoverButton-" + modelData.action
                symbol: modelData.symbol
                label: modelData.label
                tint: modelData.starTint ? Theme.star : Theme.secondaryText
                focusPolicy: bar.takesTab ? Qt.TabFocus : Qt.NoFocus
                onClicked: bar.triggered(modelData.action)
            }
        }
    }
}
