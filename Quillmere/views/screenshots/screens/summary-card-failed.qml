import QtQuick
import QtQuick.Layouts
import Quillmere

// The summary card after a failed run: the error in place of the text, even when some text had come; a long error in full.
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
            text: "• Priya asks"
            error: "Couldn't summarize this conversation. Try again in a moment."
        }
        SummaryCard {
            Layout.fillWidth: true
            engine: "Qwen 3.5 2B"
            error: "The AI model couldn't be loaded. The file may be damaged or incomplete: delete it in Settings › AI and download it again, or choose another model there."
        }
    }
}
