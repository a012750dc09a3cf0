import QtQuick
import Quillmere

// The row of an answer's count chips and its date span ([{mark, text}]).
Flow {
    id: row

    property var chips: []

    spacing: Units.xs

    Repeater {
        model: row.chips
        StatChip {
            required property var modelData
            mark: modelData.mark
            text: modelData.text
        }
    }
}
