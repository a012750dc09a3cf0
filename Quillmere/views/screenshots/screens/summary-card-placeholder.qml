import QtQuick
import QtQuick.Layouts
import Quillmere

// The text placeholder that stands for a message body still loading, and the card before any text.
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
        TextSkeleton {
            Layout.fillWidth: true
        }
        SummaryCard {
            Layout.fillWidth: true
            engine: "Qwen 3.5 2B"
        }
    }
}
