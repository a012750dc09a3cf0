import QtQuick
import QtQuick.Layouts
import Quillmere

// The summary card as a run starts (no text yet) and while its words stream in.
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
            isWorking: true
            engine: "Qwen 3.5 2B"
        }
        SummaryCard {
            Layout.fillWidth: true
            isWorking: true
            engine: "Qwen 3.5 2B"
            text: "• Priya asks for the quarterly numbers before Thursday's board call"
        }
    }
}
