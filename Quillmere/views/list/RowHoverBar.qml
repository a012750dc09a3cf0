import QtQuick
import Quillmere

// The three hover buttons of a conversation row on their capsule: archive
// (or back to the inbox), star and read, as the table model gives them.
HoverCapsule {
    id: bar

    // [{symbol, starTint, label, action}]
    required property var buttons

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
                onClicked: bar.triggered(modelData.action)
            }
        }
    }
}
