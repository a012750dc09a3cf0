import QtQuick
import Quillmere

// The suggested next steps under the latest answer, as its view model
// lists them ([{id, symbol, text}]); choosing one reports its id.
Flow {
    id: row

    property var chips: []

    signal chosen(string id)

    spacing: Units.xs

    Repeater {
        model: row.chips
        FollowUpChip {
            required property var modelData
            symbol: modelData.symbol
            text: modelData.text
            onClicked: row.chosen(modelData.id)
        }
    }
}
