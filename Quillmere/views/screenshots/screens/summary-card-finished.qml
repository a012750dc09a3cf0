import QtQuick
import QtQuick.Layouts
import Quillmere

// A finished summary, selectable, naming the engine that wrote it; a long one grows the card.
Rectangle {
    color: Theme.textBackground
    width: 520
    height: column.implicitHeight + 64

    ColumnLayout {
        id: column
        x: 32
        y: 32
        width: 456
        spacing: Units.xxxl
        SummaryCard {
            Layout.fillWidth: true
            engine: "Qwen 3.5 2B"
            text: "• Priya needs the quarterly numbers for Thursday's board call.\n• She asks you to confirm the revenue figure of €48,200 by Wednesday noon.\n• Marco will send the updated deck once the numbers are in."
        }
        SummaryCard {
            Layout.fillWidth: true
            engine: "Gemma 3 1B"
            text: "• The lease renewal starts on 1 March; the rent rises by 3 % to £1,545 a month.\n• The landlord wants the signed copy back by 14 February, with proof of insurance.\n• Parking stays included; the storage unit becomes £25 a month unless you give it up in writing.\n• Reply if you want a two-year term instead: it keeps the current rent for the first year."
        }
    }
}
