import QtQuick
import Quillmere

// The starter chips under an empty body, in a row that scrolls sideways
// when they do not fit.
Flickable {
    id: chips

    required property AIWriterModel writer

    objectName: "starterChips"
    implicitHeight: 28
    contentWidth: row.implicitWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: row
        spacing: Units.xs
        Repeater {
            model: chips.writer.starters
            StarterChip {
                required property var modelData
                required property int index
                title: modelData.title
                symbol: modelData.symbol
                onClicked: chips.writer.chooseStarter(index)
            }
        }
    }
}
