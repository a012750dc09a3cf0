import QtQuick
import Quillmere

// The row of an answer's count chips and its date span ([{mark, text}]).
Flow {
    id: row

    property var chips: []

    spacing: Units.xs

    // By count: a streamed answer changes the chips' texts with each line,
    // and the chips already drawn take the new ones in place.
    Repeater {
        model: row.chips.length
        StatChip {
            required property int index
            readonly property var entry: row.chips[index] || {}
            mark: entry.mark || ""
            text: entry.text || ""
        }
    }
}
