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
            mark: row.chips[index] ? row.chips[index].mark : ""
            text: row.chips[index] ? row.chips[index].text : ""
        }
    }
}
